// Compile and Save code: the editor's lines through the one assembler into the message list and a code file.
#include "tform1.h"

#include "codefile.h"
#include "debugcontroller.h"
#include "filefaulttexts.h"
#include "livecheck.h"
#include "source.h"
#include "unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>

namespace {

// Compile appends its messages (UTF-8) to the message list.
class Memo1Sink : public MessageSink {
public:
    explicit Memo1Sink(QPlainTextEdit* memo) : memo(memo) {}
    void Clear() override { memo->clear(); }
    void Append(const std::string& line) override
    {
        memo->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }

private:
    QPlainTextEdit* memo;
};

// A compilation on another thread hands its messages to the window's thread, in order.
class PostedSink : public MessageSink {
public:
    explicit PostedSink(QPlainTextEdit* memo) : memo(memo), sink(memo) {}
    void Clear() override
    {
        QMetaObject::invokeMethod(memo, [this] { sink.Clear(); }, Qt::QueuedConnection);
    }
    void Append(const std::string& line) override
    {
        QMetaObject::invokeMethod(memo, [this, line] { sink.Append(line); }, Qt::QueuedConnection);
    }
    // The messages still on their way, shown now.
    void flush() { QCoreApplication::sendPostedEvents(memo, QEvent::MetaCall); }

private:
    QPlainTextEdit* memo;
    Memo1Sink sink;
};

}  // namespace

QString ByteCount(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char* word = (lastTwo >= 11 && lastTwo <= 14) || last == 0 || last >= 5 ? "байтов"
                       : last == 1                                                  ? "байт"
                                                                                    : "байта";
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

bool TForm1::CompileDocument()
{
    InputLines source;
    std::optional<spectrum::ProgramMap> map;
    const bool compiled = CompileLines(source, debugger ? &map : nullptr);
    if (debugger)
        debugger->documentCompiled(compiled, std::move(map));
    return compiled;
}

// Compile on the editor's lines as the assembler reads them, which the live check keeps in
// step with every edit; source keeps them, so that the program image can be built from the
// very lines compiled. With map, the debugger's map of a compilation that succeeds is made
// there too.
bool TForm1::CompileLines(InputLines& source, std::optional<spectrum::ProgramMap>* map)
{
    source = InputLines(liveCheck->lines());
    const CheckInput& lines = *source.lines();
    for (int i = 0; i < lines.count; ++i) {
        if (lines.unencodable[size_t(i)] != CheckInput::kInCode)
            continue;
        std::string bytes;
        QString bad;
        AssemblerLineBytes(Memo2->document()->findBlockByNumber(i).text(), encoding, bytes, bad);
        compiler.Reset();
        codeCompiled = false;
        Memo1->clear();
        Memo1->appendPlainText(QStringLiteral("Строка %1: символ «%2» не входит в кодовую "
                                              "страницу 1251")
                                   .arg(i + 1)
                                   .arg(bad));
        return false;
    }
    editedSinceCompile = false;
    auto compile = [&](MessageSink& messages) {
        const bool compiled = compiler.Compile(source, messages);
        if (compiled && map)
            *map = DebugController::MapOf(compiler, source);
        return compiled;
    };
    if (lines.count >= kHugeEditLines) {
        // A very large source compiles on a thread of its own, the window painting with a
        // busy cursor. Nothing reads the compiler meanwhile: the user's commands wait until
        // it is done, and no file is dropped, nor the window closed.
        PostedSink messages(Memo1);
        codeCompiled = WhilePainting([&] { return compile(messages); });
        messages.flush();
    } else {
        Memo1Sink messages(Memo1);
        codeCompiled = compile(messages);
    }
    if (codeCompiled)
        ShowCompiledProgram(source);
    return codeCompiled;
}

void TForm1::DropCompiledCode()
{
    compiler.Reset();
    codeCompiled = false;
    editedSinceCompile = false;
    // The program it told of is gone with the text.
    if (!compiledMessage.isEmpty() && statusBar()->currentMessage() == compiledMessage)
        statusBar()->clearMessage();
    compiledMessage.clear();
}

// The status bar says where the program lies: what a Spectrum programmer loads and runs.
// The entry is read from the ENT line alone; a fault of it is Save tape's and Run's to tell.
void TForm1::ShowCompiledProgram(const SourceText& source)
{
    if (compiler.codeLength <= 0) {
        compiledMessage = QStringLiteral("Скомпилировано: кода нет");
        statusBar()->showMessage(compiledMessage);
        return;
    }
    auto address = [](int value) {
        return QStringLiteral("%1 (#%2)").arg(value).arg(value, 4, 16, QLatin1Char('0')).toUpper();
    };
    const int load = compiler.Place(compiler.LineAtOffset(0)).address;
    QString text = QStringLiteral("Скомпилировано: %1 с адреса %2 по %3")
                       .arg(ByteCount(compiler.codeLength), address(load),
                            address(load + compiler.codeLength - 1));
    int entries = 0;
    int32_t entry = load;
    bool entryKnown = true;
    for (int i = 0; i < source.LineCount(); ++i) {
        if (compiler.LineMnemonic(i) != Mnemonic::ENT)
            continue;
        std::string label, mnemonic, operands;
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        entryKnown = ++entries == 1 && !operands.empty() && compiler.EvaluateText(operands, entry)
                     && entry >= 0 && entry <= 0xFFFF;
    }
    if (entryKnown)
        text += QStringLiteral(", вход %1").arg(address(entry));
    compiledMessage = text;
    statusBar()->showMessage(text);
}

void TForm1::SaveCode()
{
    if (editedSinceCompile && !CompileDocument())
        return;
    if (!codeCompiled) {
        dialogs->showMessage(this, QStringLiteral("Нет скомпилированного кода: код появится "
                                                  "после компиляции без ошибок."));
        return;
    }
    const QString path = ChooseFile(SaveDialog1);
    if (path.isEmpty())
        return;
    std::string error;
    FileFault fault;
    if (!WriteCodeFile(QFile::encodeName(path).toStdString(), compiler.code, compiler.codeLength,
                       error, kCodeFileOptions, &fault))
        dialogs->showError(this, QStringLiteral("Не удалось сохранить код в файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), FileFaultReason(fault)));
}
