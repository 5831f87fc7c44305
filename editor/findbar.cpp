// The find and replace bar: searches the editor's document with a pattern made from the typed text.
#include "findbar.h"

#include "selectionlayers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// At most this many matches in view are highlighted (a one-letter search on a full screen).
constexpr int kMaxHighlighted = 1000;

// The tip is read as Latin-1, so it must stay within that set; the Russian labels of the bar go
// through QStringLiteral instead.
QToolButton* BarButton(QWidget* parent, Qt::ArrowType arrow, const char* tip)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setToolTip(QLatin1String(tip));
    return button;
}

}  // namespace

FindBar::FindBar(QPlainTextEdit* editor, SelectionLayers* layers, QWidget* parent)
    : QWidget(parent), editor(editor), layers(layers)
{
    setObjectName(QStringLiteral("FindBar"));
    findField = new QLineEdit(this);
    findField->setObjectName(QStringLiteral("findField"));
    findField->setPlaceholderText(QStringLiteral("Найти"));
    findField->setClearButtonEnabled(true);
    previousButton = BarButton(this, Qt::UpArrow, "Find previous (Shift+F3)");
    nextButton = BarButton(this, Qt::DownArrow, "Find next (F3)");
    matchCase = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    wholeWord = new QCheckBox(QStringLiteral("Слово целиком"), this);
    closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));

    replaceRow = new QWidget(this);
    replaceField = new QLineEdit(replaceRow);
    replaceField->setObjectName(QStringLiteral("replaceField"));
    replaceField->setPlaceholderText(QStringLiteral("Заменить на"));
    replaceButton = new QPushButton(QStringLiteral("Заменить"), replaceRow);
    replaceAllButton = new QPushButton(QStringLiteral("Заменить все"), replaceRow);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(findField, 1);
    findRow->addWidget(previousButton);
    findRow->addWidget(nextButton);
    findRow->addWidget(matchCase);
    findRow->addWidget(wholeWord);
    findRow->addWidget(closeButton);
    auto* replaceLayout = new QHBoxLayout(replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(replaceField, 1);
    replaceLayout->addWidget(replaceButton);
    replaceLayout->addWidget(replaceAllButton);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    rows->addLayout(findRow);
    rows->addWidget(replaceRow);

    connect(nextButton, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previousButton, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(replaceButton, &QPushButton::clicked, this, &FindBar::replace);
    connect(replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    // textChanged comes for typed text and for setText() alike, so the highlights also follow the
    // text that open() puts in. Setting shownFirst to -1, which no line number equals, forces a
    // new search even though the same lines are in view.
    connect(findField, &QLineEdit::textChanged, this, [this] {
        shownFirst = -1;
        scheduleHighlight();
    });
    // textEdited comes only for the user's own edits, so opening the bar does not move the
    // editor's selection. Each keystroke searches from the same incrementalStart: with "l" found
    // at 40, typing on to "ld" can still match at 40, where a search from the end of the selection
    // would skip it.
    connect(findField, &QLineEdit::textEdited, this, [this] {
        if (!findField->text().isEmpty())
            find(false, incrementalStart);
    });
    for (QCheckBox* option : {matchCase, wholeWord})
        connect(option, &QCheckBox::toggled, this, [this] {
            shownFirst = -1;
            scheduleHighlight();
        });
    // Scrolling or editing changes which matches are in view; the cursor's blinking does not.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindBar::scheduleHighlight);
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        shownFirst = -1;
        scheduleHighlight();
    });
    findField->installEventFilter(this);
    replaceField->installEventFilter(this);
    // A child widget left alone would appear together with its parent; hidden explicitly, it waits
    // for open().
    hide();
}

void FindBar::showFind()
{
    open(false);
}

void FindBar::showReplace()
{
    open(true);
}

void FindBar::open(bool withReplace)
{
    const QTextCursor selection = editor->textCursor();
    const QString selected = selection.selectedText();
    // A selection of several lines holds paragraph separators: it is no text to find.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        findField->setText(selected);
    // The start of the selection, not its end, so that typing can find the selected text itself
    // again. It stays put until the bar is next opened, whatever findNext() and findPrevious()
    // select meanwhile.
    incrementalStart = selection.selectionStart();
    replaceRow->setVisible(withReplace);
    show();
    // The replace field gets the focus only when there is already something to find; otherwise
    // that has to be typed first.
    QLineEdit* field = withReplace && !findField->text().isEmpty() ? replaceField : findField;
    field->setFocus();
    field->selectAll();
    shownFirst = -1;
    // This must come after show(), as highlightVisibleMatches() does nothing for a hidden bar.
    scheduleHighlight();
}

// Hiding leads to hideEvent(), which takes the highlights away, so they need no clearing here.
void FindBar::close()
{
    hide();
    editor->setFocus();
}

void FindBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    layers->setLayer(SelectionLayers::Matches, {});
    // The layer is empty now, so the remembered lines must not let the next highlighting return
    // early.
    shownFirst = -1;
}

// Watches both text fields. The keys handled here return true, so the fields never see them; in
// the replace field Enter replaces with or without Shift.
bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == replaceField)
                replace();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The typed text is matched literally: "a.b" becomes "a\.b" and does not find "axb". For a whole
// word the characters on either side are tested without becoming part of the match: "ld" is found
// in "ld a" but not in "ld_1". Unlike \b, these tests also suit text that starts with a sign, such
// as "#10" after a space.
QRegularExpression FindBar::pattern() const
{
    QString text = QRegularExpression::escape(findField->text());
    // A word here is a name of the assembler: letters of any script, digits and underscores.
    if (wholeWord->isChecked())
        text = QStringLiteral("(?<![\\w])") + text + QStringLiteral("(?![\\w])");
    // Without this option \w would cover only ASCII letters, and a Cyrillic letter beside the text
    // would count as the edge of a word.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase->isChecked())
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(text, options);
}

// The document's search sets the pattern's case option from these flags.
QTextDocument::FindFlags FindBar::findFlags() const
{
    return matchCase->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
}

bool FindBar::findNext()
{
    // With a match selected at 10 to 12, the next search starts at 12 and the previous one goes
    // back from 10, so neither finds the selected match again.
    return find(false, editor->textCursor().selectionEnd());
}

bool FindBar::findPrevious()
{
    return find(true, editor->textCursor().selectionStart());
}

// Searches once from the given position and, failing that, once more from the far end of the text.
// A match becomes the editor's selection, which is where replace() and the next search take up.
bool FindBar::find(bool backward, int from)
{
    // With nothing to find, the command only opens a hidden bar. Even if open() fills the field
    // from the selection, this call does not search and returns false.
    if (findField->text().isEmpty()) {
        if (isHidden())
            showFind();
        return false;
    }
    const QRegularExpression expression = pattern();
    QTextDocument* document = editor->document();
    const QTextDocument::FindFlags flags =
        findFlags() | (backward ? QTextDocument::FindBackward : QTextDocument::FindFlags());
    QTextCursor found = document->find(expression, from, flags);
    QString note;
    if (found.isNull()) {
        // characterCount() includes the final paragraph separator, so one less is the last
        // position a cursor can take.
        found = document->find(expression, backward ? document->characterCount() - 1 : 0, flags);
        if (found.isNull()) {
            // Typing on past the last match leaves the cursor where the search began.
            if (from == incrementalStart && findField->hasFocus()) {
                // If "ld" was selected at 40 after a search from 10 and "ldx" is nowhere, the
                // cursor goes back to 10 with nothing selected.
                QTextCursor start = editor->textCursor();
                start.setPosition(incrementalStart);
                editor->setTextCursor(start);
            }
            emit message(QStringLiteral("Не найдено: «%1»").arg(findField->text()));
            return false;
        }
        note = backward ? QStringLiteral("Поиск продолжен с конца")
                        : QStringLiteral("Поиск продолжен с начала");
    }
    editor->setTextCursor(found);
    editor->ensureCursorVisible();
    emit message(note);
    return true;
}

// Searches the document rather than the selected text, so that the whole-word tests see the
// neighbouring characters: "ld" selected inside "ldir" is no match then. Both ends are compared,
// since the search may find a later or a shorter piece.
bool FindBar::isMatch(const QTextCursor& selection) const
{
    if (!selection.hasSelection() || findField->text().isEmpty())
        return false;
    // The selection is a match when a search from its start finds exactly it.
    const QTextCursor found = editor->document()->find(pattern(), selection.selectionStart(), findFlags());
    return !found.isNull() && found.selectionStart() == selection.selectionStart()
           && found.selectionEnd() == selection.selectionEnd();
}

// A selection that is no match is left as it is, and the call only moves on to the next match. The
// result tells whether another match was found, not whether something was replaced.
bool FindBar::replace()
{
    QTextCursor selection = editor->textCursor();
    if (isMatch(selection)) {
        selection.insertText(replaceField->text());
        // The cursor now stands after the inserted text, so findNext() does not start inside the
        // replacement.
        editor->setTextCursor(selection);
    }
    return findNext();
}

int FindBar::replaceAll()
{
    if (findField->text().isEmpty())
        return 0;
    const QRegularExpression expression = pattern();
    QTextDocument* document = editor->document();
    const QString replacement = replaceField->text();
    QTextCursor edit(document);
    int count = 0;
    QTextCursor found = document->find(expression, 0, findFlags());
    while (!found.isNull()) {
        // The edit block opens at the first match only, so a search without matches adds no step
        // to undo. The same count decides below whether there is a block to end.
        if (count == 0)
            edit.beginEditBlock();
        found.insertText(replacement);
        ++count;
        // Going on after the inserted text keeps the loop finite when the replacement contains the
        // searched text: "a" to "aa" turns "aba" into "aabaa" with two replacements. The search
        // does not wrap.
        found = document->find(expression, found.position(), findFlags());
    }
    if (count > 0)
        edit.endEditBlock();
    emit message(count > 0 ? QStringLiteral("Заменено: %1").arg(count)
                           : QStringLiteral("Не найдено: «%1»").arg(findField->text()));
    return count;
}

// Gathers requests made in one go, such as a scroll and a text change, into one search when
// control returns to the event loop.
void FindBar::scheduleHighlight()
{
    if (highlightPending)
        return;
    highlightPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that a change made during it can schedule another round.
        highlightPending = false;
        highlightVisibleMatches();
    });
}

void FindBar::highlightVisibleMatches()
{
    if (isHidden())
        return;
    const QTextBlock first = editor->cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last =
        editor->cursorForPosition(QPoint(0, editor->viewport()->height())).block();
    // A scroll that leaves the same first and last lines in view needs no new search; changes of
    // text or options get past this by setting shownFirst to -1.
    if (first.blockNumber() == shownFirst && last.blockNumber() == shownLast)
        return;
    shownFirst = first.blockNumber();
    shownLast = last.blockNumber();
    QList<QTextEdit::ExtraSelection> matches;
    if (!findField->text().isEmpty()) {
        const QRegularExpression expression = pattern();
        QTextCharFormat format;
        format.setBackground(QColor(255, 220, 90));
        format.setForeground(Qt::black);
        for (QTextBlock block = first; block.isValid() && matches.size() < kMaxHighlighted;
             block = block.next()) {
            // Each line is searched by itself, so offsets count from its start: a match at 4 to 6
            // in a line that begins at position 100 is selected from 104 to 106.
            QRegularExpressionMatchIterator each = expression.globalMatch(block.text());
            while (each.hasNext()) {
                const QRegularExpressionMatch match = each.next();
                QTextEdit::ExtraSelection selection;
                selection.format = format;
                selection.cursor = QTextCursor(block);
                selection.cursor.setPosition(block.position() + int(match.capturedStart()));
                selection.cursor.setPosition(block.position() + int(match.capturedEnd()),
                                             QTextCursor::KeepAnchor);
                matches.append(selection);
            }
            if (block == last)
                break;
        }
    }
    // With an empty find field the list is empty, which replaces the matches shown before.
    layers->setLayer(SelectionLayers::Matches, matches);
}
