// The live check's own compiler on a thread of its own, and the editor's lines kept for it.
#include "livecheck.h"

#include "diagnostic.h"
#include "linechanges.h"
#include "listing.h"
#include "zxcompiler.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The lines of a check on the worker, which holds them while it checks.
class HeldLines : public SourceText {
public:
    // Keeps a reference, not a copy: the input must outlive this object.
    explicit HeldLines(const CheckInput& input) : input(input) {}
    int LineCount() const override { return input.count; }
    std::string_view Line(int i) const override { return input.line(i); }
    size_t Slack() const override { return CheckInput::kSlack; }

private:
    const CheckInput& input;
};

// The worker's compiler, kept from one check to the next so that its threads stay.
class CheckWorker : public QObject {
public:
    ZXCompiler checker;
};

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Only the first character decides: "loop:" has a label, while an indented instruction, a comment
// from the first column and an empty line have none.
bool HasLabel(std::string_view line)
{
    return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';';
}

}  // namespace

void CheckInput::replace(int first, int removed, const std::vector<std::string>& lines,
                         const std::vector<uint8_t>& flags)
{
    const size_t from = starts[size_t(first)];
    const size_t to = starts[size_t(first + removed)];
    std::string bytes;
    std::vector<uint32_t> newStarts;
    newStarts.reserve(lines.size());
    for (const std::string& line : lines) {
        newStarts.push_back(uint32_t(from + bytes.size()));
        bytes += line;
    }
    text.replace(from, to - from, bytes);
    // Signed, as an edit may shorten the text.
    const int64_t shift = int64_t(bytes.size()) - int64_t(to - from);
    // The last entry, the end of the last line, is shifted too. This runs before the erase, while
    // the old indexes still hold.
    for (size_t k = size_t(first + removed); k < starts.size(); ++k)
        starts[k] = uint32_t(int64_t(starts[k]) + shift);
    starts.erase(starts.begin() + first, starts.begin() + first + removed);
    starts.insert(starts.begin() + first, newStarts.begin(), newStarts.end());
    unencodable.erase(unencodable.begin() + first, unencodable.begin() + first + removed);
    unencodable.insert(unencodable.begin() + first, flags.begin(), flags.end());
}

void CheckInput::assign(const std::vector<std::string>& lines)
{
    text = std::string(kSlack, ' ');
    // The single 0 is the end of an empty text; replace relies on that entry even when there are
    // no lines yet.
    starts = {0};
    unencodable.clear();
    replace(0, 0, lines, std::vector<uint8_t>(lines.size(), 0));
}

void CheckInput::reserve(size_t lines, size_t bytes)
{
    text.reserve(bytes + kSlack);
    starts.reserve(lines + 1);
    unencodable.reserve(lines);
}

// Tries a full compile first, which gives code and warnings. Only if that fails, or a line cannot
// be encoded, does it run Check to gather the errors of all lines. It runs on the worker's thread
// and so touches only its arguments, never the editor.
std::shared_ptr<CheckOutcome> RunCheck(ZXCompiler& checker, const CheckInput& input)
{
    auto outcome = std::make_shared<CheckOutcome>();
    outcome->revision = input.revision;
    outcome->lineCount = input.count;
    const HeldLines lines(input);
    auto add = [&](const Diagnostic& d, const QString& messageLine) {
        outcome->marks.push_back({d.line, d.severity == Severity::Warning, Utf8(d.Text()), messageLine});
    };
    // One counted line flagged kInCode rules the compile out: it was emptied, so compiling would
    // pass over its fault. A kInComment flag does not matter here.
    bool encodable = true;
    for (int i = 0; i < input.count; ++i)
        encodable = encodable && input.unencodable[size_t(i)] != CheckInput::kInCode;
    MessageLog messages;
    const bool compiled = encodable && checker.Compile(lines, messages);
    if (compiled) {
        outcome->compiled = true;
        // Copied out, because the compiler is used again for the next check while the window still
        // shows this code.
        outcome->code.assign(checker.code.begin(), checker.code.begin() + checker.codeLength);
        outcome->lines.resize(size_t(input.count));
        for (int i = 0; i < outcome->lineCount; ++i) {
            const LinePlace place = checker.Place(i);
            LineCode& code = outcome->lines[size_t(i)];
            code.address = place.address;
            code.offset = place.offset;
            code.size = place.size;
            const Mnemonic m = checker.LineMnemonic(i);
            // The order of the cases matters: a line with bytes shows them even if it has a label,
            // and an EQU with a label shows its value rather than its address. A line that fits no
            // case stays Nothing.
            if (place.size > 0) {
                code.shown = LineCode::Bytes;
                code.cycles = checker.LineTStates(i);
            } else if (m == Mnemonic::EQU) {
                code.shown = LineCode::Value;
                code.address = checker.lineAddress[size_t(i)];
            } else if (m == Mnemonic::ORG) {
                // The address the ORG sets is where the next line stands.
                code.shown = LineCode::Address;
                code.address = int32_t(NextByteAddress(checker, i));
            } else if (HasLabel(input.line(i))) {
                code.shown = LineCode::Address;
            }
        }
        for (const Diagnostic& d : checker.Warnings())
            add(d, QString());
        return outcome;
    }
    // Compile's own message line for its error, beside the reason.
    QString firstMessage;
    // Stays -1 when Compile was not run or left no error; then no mark gets a message line from
    // it.
    int firstLine = -1;
    if (const Diagnostic* first = encodable ? checker.FirstError() : nullptr) {
        firstLine = first->line;
        if (!messages.lines.empty())
            firstMessage = Utf8(messages.lines.back());
    }
    // A line with a character outside the encoding is kept empty: it is checked as one.
    const CheckResult result = checker.Check(lines);
    size_t warning = 0;
    // Merges the warnings in between the errors: each call adds those of lines before the given
    // one, so a line's error comes ahead of its warnings. The last call, with lineCount, adds what
    // is left.
    auto takeWarningsBefore = [&](int line) {
        for (; warning < result.warnings.size() && result.warnings[warning].line < line; ++warning)
            add(result.warnings[warning], QString());
    };
    for (int i = 0; i < outcome->lineCount; ++i) {
        if (input.unencodable[size_t(i)] != CheckInput::kInCode)
            continue;
        CheckMark mark;
        mark.line = i;
        outcome->marks.push_back(mark);  // its reason is worded on the window's side
    }
    for (const Diagnostic& d : result.errors) {
        takeWarningsBefore(d.line);
        add(d, d.line == firstLine ? firstMessage : QString());
    }
    takeWarningsBefore(outcome->lineCount);
    // Stable, so that within a line the order of adding stays: the encoding fault, then errors,
    // then warnings.
    std::stable_sort(outcome->marks.begin(), outcome->marks.end(),
                     [](const CheckMark& a, const CheckMark& b) { return a.line < b.line; });
    return outcome;
}

LiveCheck::LiveCheck(QPlainTextEdit* editor, LineChanges* changes,
                     std::function<TextEncoding()> encoding, std::function<int()> lineCount)
    : QObject(editor), editor(editor), encoding(std::move(encoding)), lineCount(std::move(lineCount))
{
    timer = new QTimer(this);
    // Each edit starts the timer again, so a burst of typing ends in one check.
    timer->setSingleShot(true);
    timer->setInterval(kPause);
    connect(timer, &QTimer::timeout, this, &LiveCheck::start);
    thread = new QThread(this);
    // Made without a parent, since an object with a parent cannot be moved to another thread. It
    // is deleted when the thread finishes instead.
    worker = new CheckWorker;
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
    connect(changes, &LineChanges::linesReplaced, this, &LiveCheck::textChanged);
}

// Both threads use this object, so both must end before its members go. A std::thread still
// joinable when destroyed would end the program. quit lets a running check finish first, so wait
// may take as long as that check.
LiveCheck::~LiveCheck()
{
    if (reader.joinable())
        reader.join();
    thread->quit();
    thread->wait();
}

void LiveCheck::setPause(int milliseconds)
{
    timer->setInterval(milliseconds);
}

int LiveCheck::pause() const
{
    return timer->interval();
}

bool LiveCheck::checking() const
{
    return busy || timer->isActive();
}

void LiveCheck::checkSoon()
{
    // Forces the whole text to be encoded anew by the next snapshot, as the lines kept may be in
    // the former encoding.
    inputValid = false;
    timer->start(0);
}

std::shared_ptr<const CheckInput> LiveCheck::lines()
{
    return snapshot();
}

void LiveCheck::setSuspended(bool suspend)
{
    suspended = suspend;
    if (suspended) {
        timer->stop();
        return;
    }
    if (reader.joinable()) {
        // readInput is written by the reader and may be read only after this join. The join also
        // leaves reader not joinable, so resuming again does not take the emptied pointer.
        reader.join();
        // Lines cut otherwise than the document's are read anew when first needed.
        input = std::move(readInput);
        inputValid = input->size() == editor->document()->blockCount();
    }
    timer->start();
}

void LiveCheck::readAhead(const QString& text)
{
    if (reader.joinable())
        reader.join();
    inputValid = false;  // the lines that come in are not encoded one piece after another
    // Asked here, on the caller's thread, and handed over by value; the reader touches nothing of
    // the editor.
    const TextEncoding lineEncoding = encoding();
    reader = std::thread([this, text, lineEncoding] {
        auto made = std::make_shared<CheckInput>();
        made->encoding = lineEncoding;
        // Cut where the document cuts a text put in: at a line feed, a carriage return (with
        // the line feed after it, if any), a paragraph separator, a frame's mark.
        auto breaks = [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
                   || c == QChar(0xFDD0) || c == QChar(0xFDD1);
        };
        // Lines are passed on 10000 at a time, so the separate strings of a large text never exist
        // all at once.
        constexpr size_t kChunk = 10000;
        std::vector<std::string> lines;
        std::vector<uint8_t> flags;
        auto add = [&](qsizetype from, qsizetype to) {
            lines.emplace_back();
            flags.push_back(EncodeLine(text.mid(from, to - from), lineEncoding, lines.back()));
            if (lines.size() == kChunk) {
                made->replace(made->size(), 0, lines, flags);
                lines.clear();
                flags.clear();
            }
        };
        // Grown piece by piece, the lines would leave the copies they grew from behind, in
        // the memory of a thread that is gone.
        made->reserve(size_t(std::count_if(text.begin(), text.end(), breaks)) + 1, size_t(text.size()));
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!breaks(text.at(i)))
                continue;
            add(start, i);
            // A carriage return with its line feed is one break: "a\r\nb" cuts "a" at index 1,
            // skips to 2 and starts "b" at 3.
            if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        // What follows the last break is a line even when empty, as a document has an empty last
        // block: "a\n" gives two lines.
        add(start, text.size());
        made->replace(made->size(), 0, lines, flags);
        readInput = std::move(made);
    });
}

// Tries the whole line first and the assembler's reading of it second. Success at the second alone
// means that the character at fault is where the assembler does not read, so the line can still be
// compiled.
uint8_t LiveCheck::EncodeLine(const QString& text, TextEncoding encoding, std::string& bytes)
{
    QString unused;
    if (SourceLineBytes(text, encoding, bytes, unused))
        return 0;
    if (AssemblerLineBytes(text, encoding, bytes, unused))
        return CheckInput::kInComment;
    bytes.clear();  // checked as an empty line; its fault is told apart
    return CheckInput::kInCode;
}

void LiveCheck::encodeLines(QTextBlock block, int count, std::vector<std::string>& lines,
                            std::vector<uint8_t>& flags) const
{
    const TextEncoding lineEncoding = encoding();
    // Sized beforehand, so if the blocks run out early the rest are empty lines with flag 0 and
    // the counts still agree.
    lines.resize(size_t(count));
    flags.resize(size_t(count));
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next())
        flags[size_t(i)] = EncodeLine(block.text(), lineEncoding, lines[size_t(i)]);
}

void LiveCheck::textChanged(int first, int removed, int added)
{
    // Counted even while suspended, so a check already running is known to be out of date when it
    // ends.
    ++revision;
    // The check's own copy of the lines follows the edit; a copy still being checked is
    // left to the worker. Lines in another encoding than the document's are made anew.
    if (inputValid && input->encoding != encoding())
        inputValid = false;
    if (inputValid) {
        if (input.use_count() > 1)
            input = std::make_shared<CheckInput>(*input);
        const int blocks = editor->document()->blockCount();
        // The first test keeps replace within its lines, the second compares the result with the
        // document. With 10 lines and Enter in the fifth, 10 - 1 + 2 = 11 must be the block count;
        // if not, the lines are read anew later.
        if (first + removed > input->size() || input->size() - removed + added != blocks) {
            inputValid = false;
        } else {
            std::vector<std::string> lines;
            std::vector<uint8_t> flags;
            encodeLines(editor->document()->findBlockByNumber(first), added, lines, flags);
            input->replace(first, removed, lines, flags);
        }
    }
    moveMarks(first, removed, added);
    if (!suspended)
        timer->start();
}

void LiveCheck::moveMarks(int first, int removed, int added)
{
    std::vector<CheckMark> moved;
    for (const CheckMark& mark : shownMarks) {
        if (mark.line > first && mark.line < first + removed)
            continue;
        CheckMark copy = mark;
        if (mark.line >= first + removed)
            copy.line += added - removed;
        moved.push_back(copy);
    }
    shownMarks = std::move(moved);
    ReplaceLines(codes, first, removed, added, LineCode());
}

LiveCheck::Aside LiveCheck::replaceDocument(Aside* back, const LineSpan& lines)
{
    ++revision;
    // The input is shared here, not copied. If the same one stays in use, the next edit or
    // snapshot sees a second owner and copies it before writing.
    Aside aside{input, inputValid, shownMarks, compiledOutcome, {}};
    if (back) {
        // Moved, since back's codes take their place at once; the other branch copies, because
        // moveMarks goes on to change the ones shown. back is left emptied.
        aside.codes = std::move(codes);
        input = std::move(back->input);
        inputValid = back->inputValid;
        shownMarks = std::move(back->marks);
        compiledOutcome = std::move(back->compiled);
        codes = std::move(back->codes);
    } else {
        // The lines put aside stay theirs; the new text's are read when first needed.
        aside.codes = codes;
        inputValid = false;
        moveMarks(lines.first, lines.removed, lines.added);
    }
    if (!suspended)
        timer->start();
    return aside;
}

std::shared_ptr<const CheckInput> LiveCheck::snapshot()
{
    const int blocks = editor->document()->blockCount();
    // inputValid is tested first: until the first snapshot input is null and must not be looked
    // into.
    if (!inputValid || input->encoding != encoding()) {
        input = std::make_shared<CheckInput>();
        input->encoding = encoding();
        std::vector<std::string> lines;
        std::vector<uint8_t> flags;
        encodeLines(editor->document()->begin(), blocks, lines, flags);
        input->replace(0, 0, lines, flags);
        inputValid = true;
    } else if (input.use_count() > 1) {
        // The revision and count written below would otherwise change under a worker or another
        // holder of the same lines.
        input = std::make_shared<CheckInput>(*input);
    }
    input->revision = revision;
    // Kept within the lines there are, so that reading up to count never passes the end of starts.
    input->count = qBound(0, lineCount(), blocks);
    return input;
}

// One check runs at a time; a request that comes during it only sets again, and finished then
// restarts the timer. The lines go to the worker's thread as a shared pointer that keeps them
// alive, and the outcome comes back through a queued call, so members are changed on this object's
// thread alone.
void LiveCheck::start()
{
    if (suspended)
        return;
    if (busy) {
        again = true;
        return;
    }
    busy = true;
    again = false;
    std::shared_ptr<const CheckInput> lines = snapshot();
    auto* checkWorker = static_cast<CheckWorker*>(worker);
    QMetaObject::invokeMethod(worker, [this, checkWorker, lines] {
        std::shared_ptr<CheckOutcome> outcome = RunCheck(checkWorker->checker, *lines);
        QMetaObject::invokeMethod(this, [this, outcome] { finished(outcome); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void LiveCheck::finished(std::shared_ptr<CheckOutcome> outcome)
{
    busy = false;
    // Marks and codes are by line number, so an outcome for an older text would land on the wrong
    // lines.
    if (again || outcome->revision != revision) {
        // The text changed meanwhile: what was found is for another text.
        if (!timer->isActive())
            timer->start();
        return;
    }
    // RunCheck leaves the reason empty for lines it could not encode. The revision matched above,
    // so the block of that number still holds the text that was checked.
    for (CheckMark& mark : outcome->marks) {
        if (!mark.reason.isEmpty())
            continue;
        // A character outside the encoding, worded as Compile words it.
        const QString text = editor->document()->findBlockByNumber(mark.line).text();
        std::string bytes;
        QString bad;
        AssemblerLineBytes(text, encoding(), bytes, bad);
        mark.reason = QStringLiteral("символ «%1» не входит в кодовую страницу 1251").arg(bad);
    }
    // A failed check replaces the marks but leaves codes and compiledOutcome as they were, so the
    // column keeps the last code that compiled. Marks and lines are copied before the outcome is
    // moved away.
    shownMarks = outcome->marks;
    if (outcome->compiled) {
        codes = outcome->lines;
        compiledOutcome = std::move(outcome);
    }
    emit checked();
}
