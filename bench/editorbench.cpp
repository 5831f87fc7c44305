// The editor window on large sources: a key's handling with colouring and the live check on,
// the live check alone, and how long the window stops answering during its long commands.
// Run it on the offscreen platform, or under Xvfb for the real window system:
//   build/bench/kovrask-editor-bench [--asm build/kovrask-asm] [benchmark options]
#include <benchmark/benchmark.h>

#include "asmhighlighter.h"
#include "livecheck.h"
#include "sourcegen.h"
#include "tform1.h"
#include "unit1.h"
#include "zxcompiler.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <sys/resource.h>

#include <map>
#include <memory>
#include <algorithm>
#include <random>

namespace {

QString asmPath;  // kovrask-asm, for the comparison of Compile and Save

// Answers nothing: the benchmarks ask no question.
class SilentDialogs : public EditorDialogs {
public:
    QString savePath;
    QString chooseFile(QWidget*, const EditorFileDialog&) override { return savePath; }
    QString chooseTapeFile(QWidget*, const EditorFileDialog&, TapeChoice&) override { return {}; }
    void showMessage(QWidget*, const QString&) override {}
    void showError(QWidget*, const QString&) override {}
    UnsavedAnswer askUnsaved(QWidget*, const QString&) override { return UnsavedAnswer::Discard; }
    bool askYesNo(QWidget*, const QString&) override { return true; }
    bool startDetached(const QString&, const QStringList&, QString&) override { return false; }
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A generated source of n lines in a file of its own, made once per run.
const QString& SourceFile(int lines)
{
    static QTemporaryDir folder;
    static std::map<int, QString> files;
    QString& path = files[lines];
    if (path.isEmpty()) {
        bench::SourceOptions options;
        options.lines = lines;
        const bench::GeneratedSource source = bench::GenerateSource(options);
        path = folder.filePath(QStringLiteral("source%1.txt").arg(lines));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(source.text.data(), qint64(source.text.size()));
    }
    return path;
}

// What one command did to the window: the longest time between two turns of its event
// loop, the command's own time, the CPU the process spent, whether a busy cursor showed
// and how often the editor was painted meanwhile.
struct Freeze {
    double longestMs = 0;
    double wallMs = 0;
    double cpuMs = 0;
    bool busyCursor = false;
    int paints = 0;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs command from the event loop, with a timer ticking at every turn of it; what follows
// the command (its layout, its painting) counts until the loop has been idle a while.
Freeze Measure(TForm1& window, const std::function<void()>& command)
{
    Freeze freeze;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    bool running = false;
    PaintCounter counter;
    window.Memo2->viewport()->installEventFilter(&counter);
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (running) {
            freeze.longestMs = qMax(freeze.longestMs, double(now - last) / 1e6);
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                freeze.busyCursor = true;
        }
        last = now;
    });
    tick.start();
    QTimer::singleShot(5, [&] {
        const double cpu = CpuSeconds();
        last = clock.nsecsElapsed();
        const qint64 start = last;
        running = true;
        command();
        freeze.wallMs = double(clock.nsecsElapsed() - start) / 1e6;
        freeze.cpuMs = (CpuSeconds() - cpu) * 1e3;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
    });
    loop.exec();
    window.Memo2->viewport()->removeEventFilter(&counter);
    freeze.paints = counter.paints;
    return freeze;
}

struct Window {
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    Window()
    {
        fileName.clear();
        modified = false;
        form = std::make_unique<TForm1>();
        form->setDialogs(&dialogs);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not shown");
    }
    ~Window()
    {
        modified = false;
        form.reset();
    }
    void open(int lines) { form->LoadDocument(SourceFile(lines)); }
    // Lets the live check of what is shown finish.
    void settle()
    {
        QSignalSpy checked(form->liveCheck, &LiveCheck::checked);
        checked.wait(20000);
        QApplication::processEvents();
    }
};

void Report(benchmark::State& state, const std::vector<Freeze>& runs)
{
    Freeze worst;
    double wall = 0;
    double cpu = 0;
    bool busy = true;
    int paints = 0;
    for (const Freeze& run : runs) {
        worst.longestMs = qMax(worst.longestMs, run.longestMs);
        wall += run.wallMs;
        cpu += run.cpuMs;
        busy = busy && run.busyCursor;
        paints = qMax(paints, run.paints);
    }
    state.counters["freeze_ms"] = worst.longestMs;
    state.counters["wall_ms"] = wall / double(runs.size());
    state.counters["cpu_ms"] = cpu / double(runs.size());
    state.counters["busy_cursor"] = busy ? 1 : 0;
    state.counters["paints"] = paints;
}

// A key typed at some line of a large source, colouring and the live check on: the time
// from the key to the painted window, through the checks that run when typing pauses.
void KeyInLargeSource(benchmark::State& state)
{
    Window w;
    w.open(int(state.range(0)));
    w.settle();
    std::mt19937 random(7);
    QPlainTextEdit* editor = w.form->Memo2;
    std::vector<double> times;
    int keys = 0;
    for (auto _ : state) {
        if (keys % 50 == 0) {
            // Somewhere else, as a user moves about; now and then a pause for the check.
            QTextCursor cursor(editor->document()->findBlockByNumber(int(random() % 90000)));
            cursor.movePosition(QTextCursor::EndOfBlock);
            editor->setTextCursor(cursor);
            QTest::qWait(LiveCheck::kPause + 20);
        }
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(editor, keys % 7 == 6 ? Qt::Key_Backspace : Qt::Key_Space);
        QApplication::processEvents();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1e3);
        ++keys;
    }
    // The longest, and the 99th percentile: on a shared machine one key in a few hundred
    // may wait for another process.
    std::sort(times.begin(), times.end());
    state.counters["longest_ms"] = times.back();
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["over_16ms"] = double(std::count_if(times.begin(), times.end(), [](double t) { return t > 16; }));
}
BENCHMARK(KeyInLargeSource)->Arg(100000)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A generated source as the live check gets it; an error on every hundredth line if asked.
CheckInput GeneratedInput(int count, bool errors)
{
    bench::SourceOptions options;
    options.lines = count;
    const bench::GeneratedSource source = bench::GenerateSource(options);
    std::vector<std::string> lines;
    for (std::string_view line : SplitSourceLines(source.text))
        lines.emplace_back(line);
    for (size_t i = 50; errors && i < lines.size(); i += 100)
        lines[i] = "        LD A,999";
    CheckInput input;
    input.assign(lines);
    input.count = input.size();
    return input;
}

// The live check's own work, as its thread does it.
void LiveCheckOf(benchmark::State& state)
{
    const CheckInput input = GeneratedInput(int(state.range(0)), false);
    ZXCompiler checker;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunCheck(checker, input));
    state.counters["lines"] = input.count;
}
BENCHMARK(LiveCheckOf)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same source with an error on every hundredth line: the check finds every one.
void LiveCheckWithErrors(benchmark::State& state)
{
    const CheckInput input = GeneratedInput(int(state.range(0)), true);
    ZXCompiler checker;
    size_t marks = 0;
    for (auto _ : state)
        marks = RunCheck(checker, input)->marks.size();
    state.counters["marks"] = double(marks);
}
BENCHMARK(LiveCheckWithErrors)->Arg(20000)->Unit(benchmark::kMillisecond);

enum Command { Open, Compile, Save, SelectAllDelete, Undo, Redo, PowerOfTen };

// The longest the window stops answering during one command on a source of n lines.
void FreezeOf(benchmark::State& state, Command command)
{
    const int lines = int(state.range(0));
    std::vector<Freeze> runs;
    QTemporaryDir out;
    for (auto _ : state) {
        state.PauseTiming();
        Window w;
        w.dialogs.savePath = out.filePath(QStringLiteral("saved.txt"));
        QPlainTextEdit* editor = w.form->Memo2;
        SourceFile(lines);  // generated before, not while, the command is timed
        if (command != Open) {
            w.open(command == PowerOfTen ? lines - 1 : lines);
            w.settle();
        }
        if (command == Undo || command == Redo) {
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            QApplication::processEvents();
        }
        if (command == Redo) {
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            QApplication::processEvents();
        }
        if (command == PowerOfTen) {
            editor->moveCursor(QTextCursor::End);
            // The generated source ends with a line break: the last line is empty.
            editor->moveCursor(QTextCursor::PreviousBlock);
            editor->moveCursor(QTextCursor::EndOfBlock);
        }
        state.ResumeTiming();
        runs.push_back(Measure(*w.form, [&] {
            switch (command) {
            case Open:
                w.open(lines);
                break;
            case Compile:
                w.form->CompileDocument();
                break;
            case Save:
                w.form->SaveDocumentAs();
                break;
            case SelectAllDelete:
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_Delete);
                break;
            case Undo:
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                break;
            case Redo:
                // The platform's own key: Ctrl+Y is a window shortcut under X11, and the
                // benchmark's window need not be the active one.
                QTest::keySequence(editor, QKeySequence(QKeySequence::Redo));
                break;
            case PowerOfTen:
                QTest::keyClick(editor, Qt::Key_Return);
                QTest::keyClicks(editor, "        NOP");
                break;
            }
        }));
        state.SetIterationTime(runs.back().wallMs / 1e3);
    }
    Report(state, runs);
}

#define FREEZE(command)                                                                   \
    BENCHMARK_CAPTURE(FreezeOf, command, command)                                         \
        ->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
FREEZE(Open);
FREEZE(Compile);
FREEZE(Save);
FREEZE(SelectAllDelete);
FREEZE(Undo);
FREEZE(Redo);
FREEZE(PowerOfTen);

// After Open, the colouring of the lines not shown yet, a few milliseconds at a time while
// the window is idle: how long until every line is coloured, and the longest the window
// stood still meanwhile (freeze_ms counts a turn of the loop, the steps' own time among it).
void ColouringAfterOpen(benchmark::State& state)
{
    const int lines = int(state.range(0));
    std::vector<Freeze> runs;
    for (auto _ : state) {
        state.PauseTiming();
        Window w;
        w.open(lines);
        state.ResumeTiming();
        runs.push_back(Measure(*w.form, [&] {
            while (w.form->highlighter->hasWaiting())
                QCoreApplication::processEvents();
        }));
        state.SetIterationTime(runs.back().wallMs / 1e3);
    }
    Report(state, runs);
}
BENCHMARK(ColouringAfterOpen)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Compile and Save in the window against kovrask-asm on the same file: the goal is twice
// its time at most.
void AgainstTheCommandLine(benchmark::State& state, Command command)
{
    if (asmPath.isEmpty()) {
        state.SkipWithError("no --asm given");
        return;
    }
    const int lines = int(state.range(0));
    const QString& source = SourceFile(lines);
    QTemporaryDir out;
    double window = 0;
    double commandLine = 0;
    for (auto _ : state) {
        Window w;
        w.open(lines);
        w.settle();
        w.dialogs.savePath = out.filePath(QStringLiteral("saved.txt"));
        QElapsedTimer clock;
        clock.start();
        if (command == Compile)
            w.form->CompileDocument();
        else
            w.form->SaveDocumentAs();
        window = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(asmPath, {source, QStringLiteral("-o"), out.filePath(QStringLiteral("code"))});
        process.waitForFinished(-1);
        commandLine = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(window / 1e3);
    }
    state.counters["window_ms"] = window;
    state.counters["kovrask_asm_ms"] = commandLine;
    state.counters["ratio"] = window / commandLine;
}
BENCHMARK_CAPTURE(AgainstTheCommandLine, Compile, Compile)
    ->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AgainstTheCommandLine, Save, Save)
    ->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        if (QByteArray(argv[k]) == "--asm" && k + 1 < argc)
            asmPath = QString::fromLocal8Bit(argv[++k]);
        else
            rest.push_back(argv[k]);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
