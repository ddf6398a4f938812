<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>veskoudc::CommandGuard</name>
    <message>
        <source>Команда не выполнена: </source>
        <translation>The command was not carried out: </translation>
    </message>
    <message>
        <source>не хватило памяти</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>неизвестная ошибка</source>
        <translation>an unknown error</translation>
    </message>
</context>
<context>
    <name>veskoudc::SearchTypes</name>
    <message>
        <source>Термин</source>
        <translation>Term</translation>
    </message>
</context>
<context>
    <name>veskoudc::TNumberForm</name>
    <message>
        <source>Разбор индекса УДК</source>
        <translation>Reading a UDC number</translation>
    </message>
    <message>
        <source>Индекс УДК:</source>
        <translation>UDC number:</translation>
    </message>
    <message>
        <source>например, 94(470)&quot;1941/1945&quot;</source>
        <translation>for example, 94(470)&quot;1941/1945&quot;</translation>
    </message>
    <message>
        <source>Введите или вставьте индекс УДК: его части показываются по мере ввода</source>
        <translation>Type or paste a UDC number: its parts show as you type</translation>
    </message>
    <message>
        <source>Часть</source>
        <translation>Part</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Класс</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Heading</translation>
    </message>
    <message>
        <source>Двойной щелчок по части показывает её класс в дереве</source>
        <translation>A double click on a part shows its class in the tree</translation>
    </message>
    <message>
        <source>Двойной щелчок ставит курсор на место ошибки</source>
        <translation>A double click puts the cursor where the error is</translation>
    </message>
    <message>
        <source>Показать в дереве</source>
        <translation>Show in the tree</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>основной номер</source>
        <translation>main number</translation>
    </message>
    <message>
        <source>знак сложения</source>
        <translation>addition sign</translation>
    </message>
    <message>
        <source>знак распространения</source>
        <translation>extension sign</translation>
    </message>
    <message>
        <source>знак отношения</source>
        <translation>relation sign</translation>
    </message>
    <message>
        <source>знак закрепления порядка</source>
        <translation>order-fixing sign</translation>
    </message>
    <message>
        <source>группа</source>
        <translation>group</translation>
    </message>
    <message>
        <source>определитель языка</source>
        <translation>language auxiliary</translation>
    </message>
    <message>
        <source>определитель формы</source>
        <translation>form auxiliary</translation>
    </message>
    <message>
        <source>определитель места</source>
        <translation>place auxiliary</translation>
    </message>
    <message>
        <source>определитель этнической группы</source>
        <translation>ethnic grouping auxiliary</translation>
    </message>
    <message>
        <source>определитель времени</source>
        <translation>time auxiliary</translation>
    </message>
    <message>
        <source>обозначение не из УДК</source>
        <translation>non-UDC notation</translation>
    </message>
    <message>
        <source>алфавитное распространение</source>
        <translation>alphabetical extension</translation>
    </message>
    <message>
        <source>определитель свойств</source>
        <translation>properties auxiliary</translation>
    </message>
    <message>
        <source>определитель материалов</source>
        <translation>materials auxiliary</translation>
    </message>
    <message>
        <source>определитель процессов</source>
        <translation>processes auxiliary</translation>
    </message>
    <message>
        <source>определитель лиц</source>
        <translation>persons auxiliary</translation>
    </message>
    <message>
        <source>определитель точки зрения</source>
        <translation>point-of-view auxiliary</translation>
    </message>
    <message>
        <source>специальный определитель с дефисом</source>
        <translation>special hyphen auxiliary</translation>
    </message>
    <message>
        <source>специальный определитель с точкой</source>
        <translation>special point-nought auxiliary</translation>
    </message>
    <message>
        <source>специальный определитель с апострофом</source>
        <translation>special apostrophe auxiliary</translation>
    </message>
    <message>
        <source>классификация не открыта</source>
        <translation>the classification is not open</translation>
    </message>
    <message>
        <source>Части показаны без классов: %1</source>
        <translation>Parts are shown without classes: %1</translation>
    </message>
    <message>
        <source>нет в классификации</source>
        <translation>not in the classification</translation>
    </message>
    <message>
        <source>Ошибка в столбце %1: %2</source>
        <translation>Error in column %1: %2</translation>
    </message>
    <message>
        <source>составной класс</source>
        <translation>combined class</translation>
    </message>
    <message>
        <source>Предупреждение, столбец %1: %2</source>
        <translation>Warning, column %1: %2</translation>
    </message>
    <message>
        <source>закрывающий знак «%1» без открывающего</source>
        <translation>a closing &quot;%1&quot; without its opening one</translation>
    </message>
    <message>
        <source>%1 «%2»: перед ним ничего нет</source>
        <translation>the %1 &quot;%2&quot; has nothing before it</translation>
    </message>
    <message>
        <source>%1 «%2»: после него ничего нет</source>
        <translation>the %1 &quot;%2&quot; has nothing after it</translation>
    </message>
    <message>
        <source>знак «%1»: после него ничего нет</source>
        <translation>the sign &quot;%1&quot; has nothing after it</translation>
    </message>
    <message>
        <source>необычный порядок: «%1» обычно пишут перед «%2»</source>
        <translation>unusual order: a %1 is usually cited before a %2</translation>
    </message>
    <message>
        <source>скобки вложены глубже %1 уровней</source>
        <translation>brackets nested more than %1 deep</translation>
    </message>
    <message>
        <source>«%1» не может стоять внутри «%2»</source>
        <translation>a %1 cannot stand inside a %2</translation>
    </message>
    <message>
        <source>знак «,» в индексах УДК не используется (номера перечисляют через «+»)</source>
        <translation>the character &quot;,&quot; is not used in UDC numbers (a list of numbers is written with &quot;+&quot;)</translation>
    </message>
    <message>
        <source>знак «%1» в индексах УДК не используется</source>
        <translation>the character &quot;%1&quot; is not used in UDC numbers</translation>
    </message>
    <message>
        <source>кавычка «%1» не закрыта</source>
        <translation>the quote &quot;%1&quot; is never closed</translation>
    </message>
    <message>
        <source>скобка «%1» не закрыта</source>
        <translation>the bracket &quot;%1&quot; is never closed</translation>
    </message>
    <message>
        <source>пустая группа</source>
        <translation>an empty group</translation>
    </message>
    <message>
        <source>пустая часть: «%1»</source>
        <translation>an empty %1</translation>
    </message>
    <message>
        <source>определитель в скобках начинается с 0 (форма), = (этническая группа) или цифры от 1 до 9 (место)</source>
        <translation>an auxiliary in brackets begins with 0 (form), = (ethnic grouping) or a digit 1 to 9 (place)</translation>
    </message>
    <message>
        <source>основной номер после определителя языка пишут через «:»</source>
        <translation>a main number after a language auxiliary needs &quot;:&quot; before it</translation>
    </message>
    <message>
        <source>между основными номерами нужен соединительный знак (+ / : ::)</source>
        <translation>a main number after another needs a connecting sign (+ / : ::) before it</translation>
    </message>
    <message>
        <source>перед частью «%1» нужен основной номер</source>
        <translation>a %1 needs a main number before it</translation>
    </message>
    <message>
        <source>индекс длиннее %1 знаков</source>
        <translation>a number longer than %1 characters</translation>
    </message>
</context>
<context>
    <name>veskoudc::TSelForm</name>
    <message>
        <source>Разобрать строку как индекс УДК</source>
        <translation>Read the line as a UDC number</translation>
    </message>
    <message>
        <source>Строка не читается как индекс УДК: столбец %1: %2</source>
        <translation>The line does not read as a UDC number: column %1: %2</translation>
    </message>
</context>
<context>
    <name>veskoudc::TTesForm</name>
    <message>
        <source>Показать список отобранных Индексов</source>
        <translation>Show the list of chosen notations</translation>
    </message>
    <message>
        <source>Показать список Индексов, связанных с текущим</source>
        <translation>Show the list of notations related to the current one</translation>
    </message>
    <message>
        <source>Выделение фрагмента УДК</source>
        <translation>Finding a part of the UDC</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Warning!</translation>
    </message>
    <message>
        <source>Верхний индекс у %1 не найден</source>
        <translation>No broader notation of %1 was found</translation>
    </message>
    <message>
        <source>Содержание записи</source>
        <translation>Record contents</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Разбор индекса</source>
        <translation>Read number</translation>
    </message>
    <message>
        <source>Разобрать составной индекс УДК на части</source>
        <translation>Read a compound UDC number into its parts</translation>
    </message>
</context>
<context>
    <name>veskoudc::TWRmainform</name>
    <message>
        <source>Ключевые слова</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>Автор</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Заглавие</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Коллектив/Мероприятие</source>
        <translation>Corporate body/Event</translation>
    </message>
    <message>
        <source>Тематический рубрикатор</source>
        <translation>Subject categories</translation>
    </message>
    <message>
        <source>Предметные заголовки</source>
        <translation>Subject headings</translation>
    </message>
    <message>
        <source>УДК</source>
        <translation>UDC</translation>
    </message>
    <message>
        <source>Страна</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Год издания</source>
        <translation>Year of publication</translation>
    </message>
    <message>
        <source>Вид документа</source>
        <translation>Type of document</translation>
    </message>
    <message>
        <source>Сигла-Шифр библиотеки</source>
        <translation>Library code</translation>
    </message>
    <message>
        <source>Все элементы - Последовательный поиск</source>
        <translation>All elements - Sequential search</translation>
    </message>
    <message>
        <source>Инд-ов</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>любом поле</source>
        <translation>any field</translation>
    </message>
    <message>
        <source>Заглавии</source>
        <translation>title</translation>
    </message>
    <message>
        <source>Коллективе/Мероприятии</source>
        <translation>corporate body/event</translation>
    </message>
    <message>
        <source>Предметных заголовках</source>
        <translation>subject headings</translation>
    </message>
    <message>
        <source>Выполняется поиск...</source>
        <translation>Searching...</translation>
    </message>
</context>
</TS>
