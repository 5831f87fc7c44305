// The live check: when typing pauses, a compiler of its own checks the editor's text in the
// assembler's every-error mode, off the window's thread, and keeps what it found line by line.
#pragma once

#include "documenttext.h"
#include "source.h"
#include "tstates.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QPlainTextEdit;
class QTextBlock;
class QThread;
class QTimer;
class LineChanges;
struct LineSpan;

// A faulty line, or one that looks wrong although it assembles.
struct CheckMark {
    int line = 0;  // 0-based
    bool warning = false;
    QString reason;       // the assembler's reason, Russian
    QString messageLine;  // the line Compile writes for it ("Строка 3: Ошибка"); "" if none
};

// What the column shows beside a line, from a check that compiled the text.
struct LineCode {
    enum Shown : uint8_t { Nothing, Address, Bytes, Value };
    Shown shown = Nothing;
    int32_t address = 0;  // the address count, or an EQU's value
    uint32_t offset = 0;  // its bytes in the outcome's code
    uint32_t size = 0;
    TStates cycles;
};

struct CheckOutcome {
    long revision = 0;     // of the text checked
    int lineCount = 0;     // lines the assembler counted
    bool compiled = false;  // no error: the lines' code below holds
    std::vector<CheckMark> marks;  // by line; errors and warnings
    std::vector<LineCode> lines;   // per line, when compiled
    std::vector<uint8_t> code;
};

// The lines to check, as the assembler reads them, one after another in one buffer: an edit
// moves the bytes after it (a memmove), and a copy for the worker is two blocks of memory,
// not a string per line.
struct CheckInput {
    long revision = 0;
    int count = 0;  // the lines the assembler counts: an empty last one does not
    TextEncoding encoding = TextEncoding::Cp1251;  // the lines' bytes are in it
    // Per line, a character outside the encoding: kInCode where the assembler reads it (the
    // line is faulty and kept empty), kInComment in a comment (the bytes leave the comment
    // out, so they are the assembler's but not the file's).
    static constexpr uint8_t kInCode = 1;
    static constexpr uint8_t kInComment = 2;
    std::vector<uint8_t> unencodable;

    // Blank bytes after the last line, so that the assembler may read 16 bytes past any line.
    static constexpr size_t kSlack = 16;

    int size() const { return int(starts.size()) - 1; }
    std::string_view line(int i) const
    {
        return std::string_view(text).substr(starts[size_t(i)], starts[size_t(i) + 1] - starts[size_t(i)]);
    }
    // Lines first to first + removed give way to lines, with their flags.
    void replace(int first, int removed, const std::vector<std::string>& lines,
                 const std::vector<uint8_t>& flags);
    // Every line anew (tests and benchmarks).
    void assign(const std::vector<std::string>& lines);
    // Room for this many lines and bytes in all, made once: a text read grows by no copies.
    void reserve(size_t lines, size_t bytes);

private:
    std::string text = std::string(kSlack, ' ');
    std::vector<uint32_t> starts = {0};  // line i is text[starts[i], starts[i + 1])
};

// The lines of a CheckInput as the assembler reads them, shared, without copying them.
class InputLines : public SourceText {
public:
    InputLines() = default;
    explicit InputLines(std::shared_ptr<const CheckInput> input) : input(std::move(input)) {}
    int LineCount() const override { return input ? input->count : 0; }
    std::string_view Line(int i) const override { return input->line(i); }
    size_t Slack() const override { return CheckInput::kSlack; }
    const CheckInput* lines() const { return input.get(); }

private:
    std::shared_ptr<const CheckInput> input;
};

// Runs one check: the text compiled, or on failure checked for every faulty line.
std::shared_ptr<CheckOutcome> RunCheck(class ZXCompiler& checker, const CheckInput& input);

class LiveCheck : public QObject {
    Q_OBJECT

public:
    LiveCheck(QPlainTextEdit* editor, LineChanges* changes, std::function<TextEncoding()> encoding,
              std::function<int()> lineCount);
    ~LiveCheck() override;

    static constexpr int kPause = 300;  // ms of no typing before a check
    void setPause(int milliseconds);
    int pause() const;

    // The last outcome, its lines moved with the edits made since; the column keeps the code
    // of the last check that compiled.
    const std::vector<CheckMark>& marks() const { return shownMarks; }
    const CheckOutcome* lastCompiled() const { return compiledOutcome.get(); }
    const std::vector<LineCode>& lineCodes() const { return codes; }
    bool checking() const;
    // Checks at once instead of after the pause (the encoding changed, a test).
    void checkSoon();
    // The editor's lines as the assembler reads them, kept in step with every edit: what
    // Compile and Save use instead of encoding the whole text again.
    std::shared_ptr<const CheckInput> lines();
    // While a large text is read in, its lines are kept as they come but nothing is
    // checked; the check follows at the end.
    void setSuspended(bool suspended);
    // Suspended, before a large text goes into the editor: its lines are encoded meanwhile
    // on a thread of their own instead of as they come, and taken when the check resumes.
    void readAhead(const QString& text);

    // What the check holds for the text shown: its lines, marks and code.
    struct Aside {
        std::shared_ptr<CheckInput> input;
        bool inputValid = false;
        std::vector<CheckMark> marks;
        std::shared_ptr<const CheckOutcome> compiled;
        std::vector<LineCode> codes;
    };
    // The editor shows another document in place of its own: back is what the check held
    // for it when it was put aside (taken from there), or null for a new one, which is the
    // one shown with lines replaced. Returns what the check held for the one put aside;
    // checks the new one soon.
    Aside replaceDocument(Aside* back, const LineSpan& lines);

signals:
    // A check finished and its marks are shown.
    void checked();

private:
    void textChanged(int first, int removed, int added);
    // The marks and the column's lines move with the text until the next check.
    void moveMarks(int first, int removed, int added);
    void start();
    void finished(std::shared_ptr<CheckOutcome> outcome);
    std::shared_ptr<const CheckInput> snapshot();
    // The line's bytes as the assembler reads them, and its flag.
    static uint8_t EncodeLine(const QString& text, TextEncoding encoding, std::string& bytes);
    // Lines from block on, count of them, encoded.
    void encodeLines(QTextBlock block, int count, std::vector<std::string>& lines,
                     std::vector<uint8_t>& flags) const;

    QPlainTextEdit* editor;
    std::function<TextEncoding()> encoding;
    std::function<int()> lineCount;
    QTimer* timer;
    QThread* thread;
    QObject* worker;  // lives in thread, owns the checking compiler
    std::shared_ptr<CheckInput> input;  // kept in step with the editor's lines
    std::thread reader;                  // readAhead's
    std::shared_ptr<CheckInput> readInput;
    bool inputValid = false;
    bool suspended = false;
    long revision = 0;
    bool busy = false;
    bool again = false;
    std::vector<CheckMark> shownMarks;
    std::shared_ptr<const CheckOutcome> compiledOutcome;
    std::vector<LineCode> codes;  // compiledOutcome's lines, moved with the edits
};
