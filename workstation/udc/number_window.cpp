/*
 * Reads a UDC number into its parts as the reader types it, in a dialog owned by the navigator.
 * Each text change runs NumberEditChange, which analyses the whole text with analyseNotation
 * against a class table loaded once by classes(), rebuilds the parts tree through the recursive
 * addParts, and lists errors and then warnings through addMessages. Rows that matched a class keep
 * its notation in LocateRole, and message entries keep their column in ColumnRole.
 * LocateButtonClick hands the first to the navigator's LocateIndex, and MessageListDblClick turns
 * the second into a selection in NumberEdit.
 */
#include "udc/number_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/databases.h"
#include "shell/command_guard.h"
#include "shell/controls.h"
#include "shell/workstation.h"
#include "udc/button_glyphs.h"
#include "udc/navigator_window.h"

namespace veskoudc {

using vesko::classification::ClassLookup;
using vesko::classification::ClassTable;
using vesko::classification::NotationAnalysis;
using vesko::classification::NotationMessage;
using vesko::classification::NotationPart;
using vesko::classification::NotationProblem;
using vesko::classification::PartKind;
using vesko::classification::analyseNotation;
using vesko::classification::kMaxNesting;
using vesko::classification::kMaxNumberLength;
using vesko::classification::standsForClass;

namespace {
// Text colours: red for errors (both rows and messages), brown for warnings (messages only), and
// grey for the heading of a part that stands for a class missing from the table.
const QColor kErrorColour(176, 0, 0);
const QColor kWarningColour(160, 96, 0);
const QColor kNotFoundColour(112, 112, 112);
// The message list shows a few lines and scrolls beyond them.
constexpr int kMessageRows = 4;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The position in text (UTF-16) of the character counted characters from its start.
int editPosition(const QString& text, int characters) {
    int position = 0;
    for (int i = 0; i < characters && position < text.size(); ++i) {
        position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    }
    return position;
}

// The first of errors that falls in part (columns count from 1, offsets from 0).
const NotationMessage* errorIn(const NotationPart& part, const std::vector<NotationMessage>& errors) {
    for (const NotationMessage& error : errors) {
        if (error.column - 1 >= part.start && error.column - 1 < part.end) return &error;
    }
    return nullptr;
}
}  // namespace

// Parented to the navigator, whose destructor deletes its child windows, so this dialog goes with
// it. The flags give a dialog with a title bar, a system menu, a maximise button and a close
// button.
TNumberForm::TNumberForm(Workstation& workstation, TTesForm* navigator)
    : QDialog(navigator, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                             Qt::WindowCloseButtonHint),
      workstation_(workstation),
      navigator_(navigator) {
    setObjectName(QStringLiteral("TNumberForm"));
    setControlKind(this, ControlKind::Window);
    setWindowTitle(tr("Разбор индекса УДК"));
    setFont(windowFont(QStringLiteral("MS Sans Serif"), 11));
    resize(initialWidth, initialHeight);

    auto* numberLabel = makeControl<QLabel>(this, "NumberLabel", ControlKind::Label);
    numberLabel->setText(tr("Индекс УДК:"));
    NumberEdit = makeControl<QLineEdit>(this, "NumberEdit", ControlKind::Edit);
    NumberEdit->setFont(windowFont(QStringLiteral("Arial"), 14));
    NumberEdit->setPlaceholderText(tr("например, 94(470)\"1941/1945\""));
    NumberEdit->setToolTip(tr("Введите или вставьте индекс УДК: его части показываются по мере ввода"));
    NumberEdit->setClearButtonEnabled(true);
    numberLabel->setBuddy(NumberEdit);

    NoClassesLabel = makeControl<QLabel>(this, "NoClassesLabel", ControlKind::Label);
    NoClassesLabel->setWordWrap(true);
    NoClassesLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    NoClassesLabel->hide();

    PartsTree = makeControl<QTreeWidget>(this, "PartsTree", ControlKind::Tree);
    PartsTree->setColumnCount(ColumnCount);
    PartsTree->setHeaderLabels({tr("Часть"), tr("Запись"), tr("Класс"), tr("Заголовок")});
    PartsTree->setFont(windowFont(QStringLiteral("Arial"), 12));
    PartsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PartsTree->setRootIsDecorated(true);
    PartsTree->setUniformRowHeights(true);
    PartsTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PartsTree->header()->setStretchLastSection(true);
    PartsTree->setToolTip(tr("Двойной щелчок по части показывает её класс в дереве"));

    MessageList = makeControl<QListWidget>(this, "MessageList", ControlKind::ListBox);
    MessageList->setFont(windowFont(QStringLiteral("Arial"), 12));
    MessageList->setToolTip(tr("Двойной щелчок ставит курсор на место ошибки"));
    // Caps the list at kMessageRows lines plus both frames and 4 pixels of slack. With a 15-pixel
    // font and a 1-pixel frame that is 4 × 15 + 2 + 4 = 66 pixels.
    MessageList->setMaximumHeight(kMessageRows * MessageList->fontMetrics().height() + 2 * MessageList->frameWidth() + 4);

    LocateButton = makeControl<QPushButton>(this, "LocateButton", ControlKind::GlyphButton);
    LocateButton->setText(tr("Показать в дереве"));
    LocateButton->setIcon(buttonGlyph(ButtonGlyph::LocateInTree));
    // Stays disabled until a row that carries a class notation is current (see
    // updateLocateButton).
    LocateButton->setEnabled(false);
    CloseButton = makeControl<QPushButton>(this, "CloseButton", ControlKind::GlyphButton);
    CloseButton->setText(tr("Закрыть"));
    CloseButton->setIcon(buttonGlyph(ButtonGlyph::Close));
    // Enter in NumberEdit must not close the window: no button is a default.
    for (QPushButton* button : {LocateButton, CloseButton}) button->setAutoDefault(false);

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(NumberEdit, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(LocateButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(numberRow);
    layout->addWidget(NoClassesLabel);
    layout->addWidget(PartsTree, 1);
    layout->addWidget(MessageList);
    layout->addLayout(buttonRow);

    // The text change, the double clicks and the Locate button go through guarded.
    // updateLocateButton only reads the current row and sets one flag, so it is connected
    // directly. Double-clicking a part row and pressing Locate run the same handler.
    connect(NumberEdit, &QLineEdit::textChanged, this, guarded(this, workstation_, [this] { NumberEditChange(); }));
    connect(PartsTree, &QTreeWidget::currentItemChanged, this, [this] { updateLocateButton(); });
    connect(PartsTree, &QTreeWidget::itemDoubleClicked, this, guarded(this, workstation_, [this] { LocateButtonClick(); }));
    connect(LocateButton, &QPushButton::clicked, this, guarded(this, workstation_, [this] { LocateButtonClick(); }));
    connect(MessageList, &QListWidget::itemDoubleClicked, this, guarded(this, workstation_, [this] { MessageListDblClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    centreOnScreen(this);
    nameControlsForAccessibility(this);
}

// A kind that matches no case gives an empty string.
QString TNumberForm::kindInWords(PartKind kind) {
    switch (kind) {
        case PartKind::Main: return tr("основной номер");
        case PartKind::Addition: return tr("знак сложения");
        case PartKind::Extension: return tr("знак распространения");
        case PartKind::Relation: return tr("знак отношения");
        case PartKind::OrderFixing: return tr("знак закрепления порядка");
        case PartKind::Group: return tr("группа");
        case PartKind::Language: return tr("определитель языка");
        case PartKind::Form: return tr("определитель формы");
        case PartKind::Place: return tr("определитель места");
        case PartKind::Ethnic: return tr("определитель этнической группы");
        case PartKind::Time: return tr("определитель времени");
        case PartKind::NonUdc: return tr("обозначение не из УДК");
        case PartKind::Alphabetical: return tr("алфавитное распространение");
        case PartKind::Properties: return tr("определитель свойств");
        case PartKind::Materials: return tr("определитель материалов");
        case PartKind::Processes: return tr("определитель процессов");
        case PartKind::Persons: return tr("определитель лиц");
        case PartKind::PointOfView: return tr("определитель точки зрения");
        case PartKind::SpecialHyphen: return tr("специальный определитель с дефисом");
        case PartKind::SpecialPoint: return tr("специальный определитель с точкой");
        case PartKind::SpecialApostrophe: return tr("специальный определитель с апострофом");
    }
    return {};
}

// Builds the wording from the problem and from the kinds and the sign it names. The analysis's own
// message text is used only when the problem matches none of the cases. NeverClosed speaks of a
// quote for the time auxiliary and of a bracket otherwise, and EmptyPart has its own wording for a
// group.
QString TNumberForm::problemInWords(const NotationMessage& message) {
    const QString kind = kindInWords(message.kind);
    const QString other = kindInWords(message.other);
    const QString sign = QString::fromStdString(message.sign);
    switch (message.problem) {
        case NotationProblem::ClosingWithoutOpening: return tr("закрывающий знак «%1» без открывающего").arg(sign);
        case NotationProblem::ConnectingSignFirst: return tr("%1 «%2»: перед ним ничего нет").arg(kind, sign);
        case NotationProblem::ConnectingSignLast: return tr("%1 «%2»: после него ничего нет").arg(kind, sign);
        case NotationProblem::SignWithNothingAfter: return tr("знак «%1»: после него ничего нет").arg(sign);
        case NotationProblem::UnusualOrder: return tr("необычный порядок: «%1» обычно пишут перед «%2»").arg(kind, other);
        case NotationProblem::NestedTooDeep: return tr("скобки вложены глубже %1 уровней").arg(kMaxNesting);
        case NotationProblem::CannotStandInside: return tr("«%1» не может стоять внутри «%2»").arg(kind, other);
        case NotationProblem::CommaUsed:
            return tr("знак «,» в индексах УДК не используется (номера перечисляют через «+»)");
        case NotationProblem::CharacterNotUsed: return tr("знак «%1» в индексах УДК не используется").arg(sign);
        case NotationProblem::NeverClosed:
            return (message.kind == PartKind::Time ? tr("кавычка «%1» не закрыта") : tr("скобка «%1» не закрыта")).arg(sign);
        case NotationProblem::EmptyPart:
            return message.kind == PartKind::Group ? tr("пустая группа") : tr("пустая часть: «%1»").arg(kind);
        case NotationProblem::BracketAuxiliaryBeginning:
            return tr("определитель в скобках начинается с 0 (форма), = (этническая группа) или цифры от 1 до 9 (место)");
        case NotationProblem::MainAfterLanguage: return tr("основной номер после определителя языка пишут через «:»");
        case NotationProblem::MainAfterMain: return tr("между основными номерами нужен соединительный знак (+ / : ::)");
        case NotationProblem::NeedsMainBefore: return tr("перед частью «%1» нужен основной номер").arg(kind);
        case NotationProblem::TooLong: return tr("индекс длиннее %1 знаков").arg(kMaxNumberLength);
    }
    return fromUtf8(message.message);
}

// When the text changes, textChanged runs NumberEditChange, so the parts are already shown when
// the window comes to the front.
void TNumberForm::showNumber(const QString& number) {
    NumberEdit->setText(number);  // read through NumberEditChange
    show();
    raise();
    activateWindow();
}

// Tries to load the classification only on the first call. classesRead_ is set before the attempt,
// so a failed load is never retried and its reason goes into NoClassesLabel only once. The table
// is read from the first catalogue entry (masterDirectory joined to name) under a busy cursor, and
// it is moved into classes_ only when load succeeds. Otherwise null is returned and numbers are
// analysed without classes.
const ClassLookup* TNumberForm::classes() {
    if (!classesRead_) {
        classesRead_ = true;
        std::string why;
        const Databases& databases = workstation_.databases;
        ClassTable table;
        if (!databases.opened() || databases.catalogue.empty()) {
            why = tr("классификация не открыта").toStdString();
        } else {
            const CatalogueEntry& first = databases.catalogue.front();
            const BusyCursor busy;  // every record of the classification is read
            if (table.load(first.masterDirectory + first.name, &why)) classes_ = std::move(table);
        }
        if (!classes_) {
            NoClassesLabel->setText(tr("Части показаны без классов: %1").arg(fromUtf8(why)));
            NoClassesLabel->show();
        }
    }
    return classes_ ? &*classes_ : nullptr;
}

// Each change rebuilds everything from the whole text, emptying both views first. Errors are
// listed before warnings, and the message list is hidden when there are none. The first top-level
// part becomes current. With no parts there is no current row, so the Locate button is updated
// here as well.
void TNumberForm::NumberEditChange() {
    PartsTree->clear();
    MessageList->clear();
    const NotationAnalysis analysis = analyseNotation(NumberEdit->text().toStdString(), classes());
    addParts(nullptr, analysis.parts, analysis.errors);
    PartsTree->expandAll();
    addMessages(analysis.errors, true);
    addMessages(analysis.warnings, false);
    MessageList->setVisible(MessageList->count() > 0);
    if (PartsTree->topLevelItemCount() > 0) PartsTree->setCurrentItem(PartsTree->topLevelItem(0));
    updateLocateButton();
}

// Walks the parts depth first. Each row is added under parent, or at the top level when parent is
// null; after it come its combined-class row and then its own sub-parts. A matched part shows its
// class and heading and keeps the notation in LocateRole. An unmatched part that stands for a
// class gets a grey "not in the classification" heading and no LocateRole, so Locate stays off for
// it. A part that holds an error's column is drawn in red in every column, with the message as its
// tooltip.
void TNumberForm::addParts(QTreeWidgetItem* parent, const std::vector<NotationPart>& parts,
                           const std::vector<NotationMessage>& errors) {
    for (const NotationPart& part : parts) {
        auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(PartsTree);
        row->setText(KindColumn, kindInWords(part.kind));
        row->setText(TextColumn, fromUtf8(part.text));
        if (part.matched) {
            row->setText(ClassColumn, fromUtf8(part.matched->notation));
            row->setText(HeadingColumn, fromUtf8(part.matched->heading));
            row->setData(0, LocateRole, fromUtf8(part.matched->notation));
        } else if (standsForClass(part)) {
            row->setText(HeadingColumn, tr("нет в классификации"));
            row->setForeground(HeadingColumn, kNotFoundColour);
        }
        if (const NotationMessage* error = errorIn(part, errors)) {
            const QString why = tr("Ошибка в столбце %1: %2").arg(error->column).arg(problemInWords(*error));
            row->setData(0, ErrorRole, true);
            row->setIcon(KindColumn, style()->standardIcon(QStyle::SP_MessageBoxWarning));
            for (int column = 0; column < ColumnCount; ++column) {
                row->setForeground(column, kErrorColour);
                row->setToolTip(column, why);
            }
        }
        // A longer class of the classification that takes in the auxiliaries after the part.
        if (part.combined) {
            auto* combined = new QTreeWidgetItem(row);
            combined->setText(KindColumn, tr("составной класс"));
            combined->setText(ClassColumn, fromUtf8(part.combined->notation));
            combined->setText(HeadingColumn, fromUtf8(part.combined->heading));
            combined->setData(0, LocateRole, fromUtf8(part.combined->notation));
        }
        addParts(row, part.parts, errors);
    }
}

// errors chooses the wording, colour and icon. The column is kept in ColumnRole for
// MessageListDblClick.
void TNumberForm::addMessages(const std::vector<NotationMessage>& messages, bool errors) {
    for (const NotationMessage& message : messages) {
        const QString text = errors ? tr("Ошибка в столбце %1: %2") : tr("Предупреждение, столбец %1: %2");
        auto* entry = new QListWidgetItem(text.arg(message.column).arg(problemInWords(message)), MessageList);
        entry->setData(ColumnRole, message.column);
        entry->setForeground(errors ? kErrorColour : kWarningColour);
        entry->setIcon(style()->standardIcon(errors ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning));
    }
}

// Enabled only when the current row has a non-empty LocateRole, which only matched parts and
// combined-class rows are given.
void TNumberForm::updateLocateButton() {
    const QTreeWidgetItem* row = PartsTree->currentItem();
    LocateButton->setEnabled(row && !row->data(0, LocateRole).toString().isEmpty());
}

// Does nothing for a null row, a null navigator or a row without a class notation. Otherwise the
// notation goes to the navigator as window text, and LocateIndex opens the tree's branches down to
// it.
void TNumberForm::LocateButtonClick() {
    const QTreeWidgetItem* row = PartsTree->currentItem();
    if (!row || !navigator_) return;
    const QString notation = row->data(0, LocateRole).toString();
    if (notation.isEmpty()) return;
    navigator_->LocateIndex(toWindowText(notation));
}

// Selects exactly the character at the message's column. For example, column 3 in 94(470) gives at
// = 2 and an end of 3, which selects the opening bracket. A column past the end of the text leaves
// an empty selection at the end.
void TNumberForm::MessageListDblClick() {
    const QListWidgetItem* entry = MessageList->currentItem();
    if (!entry) return;
    const QString number = NumberEdit->text();
    const int at = editPosition(number, entry->data(ColumnRole).toInt() - 1);
    NumberEdit->setFocus();
    NumberEdit->setSelection(at, editPosition(number, entry->data(ColumnRole).toInt()) - at);
}

// Escape goes to pressOnEscape with CloseButton; any key it does not take gets QDialog's own
// handling.
void TNumberForm::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEscape(event, CloseButton)) QDialog::keyPressEvent(event);
}

}  // namespace veskoudc
