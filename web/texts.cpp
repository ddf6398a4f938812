/*
 * Holds the pages' words in both languages and picks the language of a request. kTexts is indexed
 * by the Text enumeration and kKinds is searched by the analyser's name of a part kind; text,
 * partKindText and problemText each return the English or the Russian member of the pair they
 * find. chooseLanguage reads the lang parameter first and only then the Accept-Language header,
 * using startsWithCode to match each range. problemText passes the analyser's English through and
 * rewords it in Russian from the message's problem code and parts.
 */
#include "web/texts.h"

#include <array>
#include <cctype>

namespace veskoweb {

namespace {

// One text in both languages, as pointers to string literals that live for the whole program, so
// text() can hand them out without copying.
struct Pair {
    const char* russian;
    const char* english;
};

// One pair per Text, in the enumeration's order: the pair at position N belongs to the enumerator
// whose value is N, so a new text needs its enumerator and its pair added at the same place. For
// Text::Language each side holds the name of the other language: a Russian page shows "English".
constexpr std::array<Pair, static_cast<std::size_t>(Text::Count_)> kTexts{{
    {"Классификация", "Classification"},
    {"Дерево", "Tree"},
    {"Дерево классификации", "Classification tree"},
    {"Поиск", "Search"},
    {"Найти", "Find"},
    {"Ключевые слова", "Keywords"},
    {"Индекс", "Notation"},
    {"Запрос", "Query"},
    {"Словарь", "Dictionary"},
    {"Найдено", "Found"},
    {"Ничего не найдено", "Nothing found"},
    {"Путь", "Path"},
    {"Подчинённые индексы", "Subordinate classes"},
    {"См. также", "See also"},
    {"Синонимы", "Synonyms"},
    {"Содержание записи", "Record contents"},
    {"Выбранные индексы", "Chosen classes"},
    {"Показать строку", "Show the line"},
    {"Строка индексов", "Line of notations"},
    {"Выбрать", "Choose"},
    {"Копировать", "Copy"},
    {"Очистить", "Clear"},
    {"Назад", "Previous"},
    {"Далее", "Next"},
    {"Раскрыть", "Open"},
    {"Свернуть", "Close"},
    {"Начиная с", "From"},
    {"Число", "Count"},
    {"Термин", "Term"},
    {"Страница", "Page"},
    {"Не найдено", "Not found"},
    {"Неверный запрос", "Bad request"},
    {"Метод не поддерживается", "Method not allowed"},
    {"Запрос слишком велик", "Request too large"},
    {"Адрес слишком длинный", "Address too long"},
    {"Время запроса истекло", "Request timed out"},
    {"Заголовки слишком велики", "Headers too large"},
    {"Поиск прерван: он шёл слишком долго", "The search was stopped: it took too long"},
    {"Запрос составлен неверно", "The query is malformed"},
    {"Усечённый термин ($) охватывает слишком много терминов: уточните его начало",
     "A truncated term ($) stands for too many terms: give more of its beginning"},
    {"Неизвестные индексы", "Unknown notations"},
    {"English", "Русский"},
    {"Начало", "Top"},
    {"Разбор индекса", "Reading a number"},
    {"Составной индекс УДК", "Compound UDC number"},
    {"Разобрать", "Read"},
    {"Индекс", "Number"},
    {"нет в классификации", "not in the classification"},
    {"Составной класс", "Combined class"},
    {"Ошибки", "Errors"},
    {"Предупреждения", "Warnings"},
    {"позиция", "column"},
}};

// Pairs the analyser's name of a part kind with its wording in both languages.
struct KindPair {
    const char* kind;
    Pair names;
};

// Searched in order by partKindText; a name here must equal the one the analyser's kindName gives,
// or the lookup misses and the raw name is shown instead.
constexpr KindPair kKinds[] = {
    {"main", {"основной индекс", "main number"}},
    {"addition", {"сложение (+)", "addition (+)"}},
    {"extension", {"распространение (/)", "extension (/)"}},
    {"relation", {"отношение (:)", "relation (:)"}},
    {"order-fixing", {"фиксация порядка (::)", "order-fixing (::)"}},
    {"group", {"группировка ([ ])", "group ([ ])"}},
    {"language", {"определитель языка", "language"}},
    {"form", {"определитель формы", "form"}},
    {"place", {"определитель места", "place"}},
    {"ethnic", {"определитель этнической принадлежности", "ethnic grouping"}},
    {"time", {"определитель времени", "time"}},
    {"non-udc", {"обозначение не из УДК (*)", "non-UDC notation (*)"}},
    {"alphabetical", {"алфавитное расширение", "alphabetical extension"}},
    {"properties", {"определитель свойств (-02)", "properties (-02)"}},
    {"materials", {"определитель материалов (-03)", "materials (-03)"}},
    {"processes", {"определитель процессов (-04)", "processes (-04)"}},
    {"persons", {"определитель лиц (-05)", "persons (-05)"}},
    {"point-of-view", {"определитель точки зрения (.00)", "point of view (.00)"}},
    {"special-hyphen", {"специальный определитель (-)", "special auxiliary (-)"}},
    {"special-point", {"специальный определитель (.0)", "special auxiliary (.0)"}},
    {"special-apostrophe", {"специальный определитель (')", "special auxiliary (')"}},
};

// True when text begins with code, ignoring the case of text, and code is the whole tag or its
// primary part: "RU", "ru-RU" and "ru;q=0.9" match "ru", but "rus" and "r" do not. code is
// compared as given, so it must be lower case.
bool startsWithCode(std::string_view text, std::string_view code) {
    if (text.size() < code.size()) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != code[i]) return false;
    }
    return text.size() == code.size() || text[code.size()] == '-' || text[code.size()] == ';' || text[code.size()] == ',';
}

}  // namespace

// The lang parameter wins only when it is exactly "en" or "ru"; any other value, the empty one
// included, falls through to the header.
Language chooseLanguage(std::string_view langParameter, std::string_view acceptLanguage) {
    if (langParameter == "en") return Language::English;
    if (langParameter == "ru") return Language::Russian;
    // The first language range that we speak, in the client's order (weights are read as
    // that order, which is how clients send them).
    std::size_t start = 0;
    // Each pass takes one comma-separated range and start moves past its comma, so an empty header
    // or a trailing comma just ends the loop. Example: "de-DE, en;q=0.8, ru;q=0.9" skips "de-DE",
    // then finds "en;q=0.8" and returns English although ru has the higher weight.
    while (start < acceptLanguage.size()) {
        std::size_t end = acceptLanguage.find(',', start);
        if (end == std::string_view::npos) end = acceptLanguage.size();
        std::string_view range = acceptLanguage.substr(start, end - start);
        while (!range.empty() && range.front() == ' ') range.remove_prefix(1);
        if (startsWithCode(range, "ru")) return Language::Russian;
        if (startsWithCode(range, "en")) return Language::English;
        start = end + 1;
    }
    // No range named a known language, or there was no header at all.
    return Language::Russian;
}

// which must be an enumerator before Count_: it indexes kTexts directly, without a check.
const char* text(Language language, Text which) {
    const Pair& pair = kTexts[static_cast<std::size_t>(which)];
    return language == Language::English ? pair.english : pair.russian;
}

// The same two-letter codes that chooseLanguage accepts in the lang parameter.
const char* languageCode(Language language) { return language == Language::English ? "en" : "ru"; }

// Linear search of kKinds by exact, case-sensitive name; an unknown kind comes back unchanged, so
// "foo" gives "foo" in either language.
std::string partKindText(Language language, std::string_view kind) {
    for (const KindPair& k : kKinds) {
        if (kind == k.kind) return language == Language::English ? k.names.english : k.names.russian;
    }
    return std::string(kind);
}

// For Russian the message is rebuilt from its problem code alone, with kind and other turned into
// Russian part names and sign quoted as the message holds it.
std::string problemText(Language language, const vesko::classification::NotationMessage& message) {
    using vesko::classification::NotationProblem;
    using vesko::classification::PartKind;
    if (language == Language::English) return message.message;
    // Both part names are worked out for every problem; the cases that name no part simply leave
    // them unused.
    const std::string kind = partKindText(language, vesko::classification::kindName(message.kind));
    const std::string other = partKindText(language, vesko::classification::kindName(message.other));
    const std::string& sign = message.sign;
    switch (message.problem) {
        case NotationProblem::ClosingWithoutOpening: return "закрывающий знак «" + sign + "» без открывающего";
        case NotationProblem::ConnectingSignFirst: return kind + " «" + sign + "»: перед ним ничего нет";
        case NotationProblem::ConnectingSignLast: return kind + " «" + sign + "»: после него ничего нет";
        case NotationProblem::SignWithNothingAfter: return "знак «" + sign + "»: после него ничего нет";
        case NotationProblem::UnusualOrder: return "необычный порядок: «" + kind + "» обычно пишут перед «" + other + "»";
        case NotationProblem::NestedTooDeep:
            return "скобки вложены глубже " + std::to_string(vesko::classification::kMaxNesting) + " уровней";
        case NotationProblem::CannotStandInside: return "«" + kind + "» не может стоять внутри «" + other + "»";
        case NotationProblem::CommaUsed: return "знак «,» в индексах УДК не используется (номера перечисляют через «+»)";
        case NotationProblem::CharacterNotUsed: return "знак «" + sign + "» в индексах УДК не используется";
        case NotationProblem::NeverClosed:
            // A Time part is set off by quotation marks, so an unclosed one is worded as an
            // unclosed quote; every other kind as an unclosed bracket.
            return (message.kind == PartKind::Time ? "кавычка «" : "скобка «") + sign + "» не закрыта";
        // An empty Group reads as an empty group; any other empty part is named by its kind.
        case NotationProblem::EmptyPart: return message.kind == PartKind::Group ? "пустая группа" : "пустая часть: «" + kind + "»";
        case NotationProblem::BracketAuxiliaryBeginning:
            return "определитель в скобках начинается с 0 (форма), = (этническая группа) или цифры от 1 до 9 (место)";
        case NotationProblem::MainAfterLanguage: return "основной номер после определителя языка пишут через «:»";
        case NotationProblem::MainAfterMain: return "между основными номерами нужен соединительный знак (+ / : ::)";
        case NotationProblem::NeedsMainBefore: return "перед частью «" + kind + "» нужен основной номер";
        case NotationProblem::TooLong:
            return "индекс длиннее " + std::to_string(vesko::classification::kMaxNumberLength) + " знаков";
    }
    // Reached for a problem value with no case above: the Russian page then shows the analyser's
    // English message.
    return message.message;
}

}  // namespace veskoweb
