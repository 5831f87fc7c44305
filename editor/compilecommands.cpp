// Compile and Save code: the editor's lines through the one assembler into the message list and a code file.
#include "tform1.h"

#include "codefile.h"
#include "debugcontroller.h"
#include "programimage.h"
#include "source.h"
#include "unit1.h"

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
    LineList source;
    const bool compiled = CompileLines(source);
    if (debugger)
        debugger->documentCompiled(compiled ? &source : nullptr);
    return compiled;
}

// Compile on the editor's lines as the assembler reads them; source keeps them, so that the
// program image can be built from the very lines compiled.
bool TForm1::CompileLines(LineList& source)
{
    std::vector<std::string>& lines = source.lines();
    const int count = EditorLineCount();
    lines.reserve(static_cast<size_t>(count));
    QTextBlock block = Memo2->document()->begin();
    for (int i = 0; i < count; ++i, block = block.next()) {
        std::string bytes;
        QString bad;
        if (!AssemblerLineBytes(block.text(), encoding, bytes, bad)) {
            compiler.Reset();
            codeCompiled = false;
            Memo1->clear();
            Memo1->appendPlainText(QStringLiteral("Строка %1: символ «%2» не входит в кодовую "
                                                  "страницу 1251")
                                       .arg(i + 1)
                                       .arg(bad));
            return false;
        }
        lines.push_back(std::move(bytes));
    }
    Memo1Sink messages(Memo1);
    editedSinceCompile = false;
    codeCompiled = compiler.Compile(source, messages);
    if (codeCompiled)
        ShowCompiledProgram(source);
    return codeCompiled;
}

void TForm1::DropCompiledCode()
{
    compiler.Reset();
    codeCompiled = false;
    editedSinceCompile = false;
}

// The status bar says where the program lies: what a Spectrum programmer loads and runs.
void TForm1::ShowCompiledProgram(const LineList& source)
{
    spectrum::ProgramImage image;
    std::string error;
    if (!spectrum::BuildProgramImage(compiler, source, image, error)) {
        statusBar()->showMessage(QStringLiteral("Скомпилировано: кода нет"));
        return;
    }
    auto address = [](int value) {
        return QStringLiteral("%1 (#%2)").arg(value).arg(value, 4, 16, QLatin1Char('0')).toUpper();
    };
    const int size = static_cast<int>(image.bytes.size());
    QString text = QStringLiteral("Скомпилировано: %1 с адреса %2 по %3")
                       .arg(ByteCount(size), address(image.loadAddress),
                            address(image.loadAddress + size - 1));
    if (image.entryError.empty())
        text += QStringLiteral(", вход %1").arg(address(image.entry));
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
    if (!WriteCodeFile(QFile::encodeName(path).toStdString(), compiler.code, compiler.codeLength,
                       error))
        dialogs->showError(this, QStringLiteral("Не удалось сохранить код в файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path),
                                          QString::fromLocal8Bit(error.c_str())));
}
