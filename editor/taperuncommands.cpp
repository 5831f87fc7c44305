// Save tape and Run: the compiled program placed for a Spectrum, written as a tape or run in the emulator.
#include "tform1.h"

#include "emulator.h"
#include "emulatorrun.h"
#include "filefaulttexts.h"
#include "livecheck.h"
#include "placementtexts.h"
#include "programimage.h"
#include "source.h"
#include "zxfaulttexts.h"
#include "tape.h"
#include "unit1.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace {

std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// Compiles and places the program as the BASIC loader and a snapshot need it. A failed
// compilation has said everything in the message list; a program that cannot be placed is
// told in a message box that starts with failure, and a line at fault also in the message
// list, where a double-click leads to it.
bool TForm1::CompileProgram(spectrum::ProgramImage& image, const QString& failure)
{
    InputLines source;
    if (!CompileLines(source))
        return false;
    std::string error;
    spectrum::PlacementFault fault;
    if (!spectrum::BuildProgramImage(compiler, source, image, error, &fault)
        || !spectrum::CheckPlacement(image, spectrum::Placement::WithBasic, error, &fault)) {
        const QString reason = PlacementFaultText(fault);
        if (fault.line >= 0) {
            Memo1->appendPlainText(QStringLiteral("Строка %1: %2").arg(fault.line + 1).arg(reason));
            dialogs->showError(this, failure + QStringLiteral("строка %1: %2").arg(fault.line + 1).arg(reason));
        } else {
            dialogs->showError(this, failure + reason);
        }
        return false;
    }
    return true;
}

void TForm1::SaveTape()
{
    spectrum::ProgramImage image;
    if (!CompileProgram(image, QStringLiteral("Не удалось записать ленту: ")))
        return;
    const std::string defaultName = spectrum::DefaultTapeName(LocalPath(fileName));
    TapeChoice choice;
    choice.name = QString::fromLatin1(defaultName.data(), static_cast<qsizetype>(defaultName.size()));
    const QString path = ChooseTapeFile(choice);
    if (path.isEmpty())
        return;
    spectrum::TapeOptions options;
    options.format = spectrum::TapeFormatForPath(LocalPath(path));
    // A name left empty is the document's, as on the command line without --name.
    options.name = choice.name.isEmpty() ? defaultName : choice.name.toStdString();
    options.withLoader = choice.withLoader;
    std::string error;
    spectrum::SpectrumFault fault;
    if (!spectrum::WriteTape(LocalPath(path), image, options, error, &fault)) {
        // The lead names the file already.
        const QString reason = fault.kind == spectrum::SpectrumFault::Kind::File ? FileFaultReason(fault.file)
                                                                                  : SpectrumFaultText(fault);
        dialogs->showError(this, QStringLiteral("Не удалось сохранить ленту в файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), reason));
    }
}

void TForm1::RunProgram()
{
    spectrum::ProgramImage image;
    if (!CompileProgram(image, QStringLiteral("Не удалось запустить программу: ")))
        return;
    if (!emulatorRun) {
        auto failed = [&](const QString& where, const QString& reason) {
            dialogs->showError(this, QStringLiteral("Не удалось создать временную папку в «%1»: %2")
                                         .arg(QDir::toNativeSeparators(where), reason));
        };
        // Qt gives no temporary path, not an error, when TMPDIR names a missing folder; the
        // folder would then be made at the root.
        const QString tempPath = QDir::tempPath();
        if (tempPath.isEmpty()) {
            failed(qEnvironmentVariable("TMPDIR"), QStringLiteral("такой папки нет"));
            return;
        }
        auto run = std::make_unique<EmulatorRun>();
        QString reason;
        if (!run->MakeFolder(tempPath, reason)) {
            failed(tempPath, reason);
            return;
        }
        connect(run.get(), &EmulatorRun::failedAtStart, this, &TForm1::ReportEmulatorFailure);
        emulatorRun = std::move(run);
    }
    // One file for every run: a new snapshot is renamed into place, so an emulator still
    // starting reads the old one or the new one whole.
    const QString snapshot = emulatorRun->FilePath(QStringLiteral("run.z80"));
    std::vector<std::string> command;
    std::string error;
    spectrum::SpectrumFault fault;
    if (!spectrum::PrepareRun(image, LocalPath(snapshot), command, error, &fault)) {
        if (fault.kind == spectrum::SpectrumFault::Kind::NoEmulator)
            dialogs->showMessage(this, QStringLiteral("Эмулятор ZX Spectrum не найден. Установите "
                                                      "пакет Debian fuse-emulator-sdl (или "
                                                      "fuse-emulator-gtk): в нём эмулятор Fuse."));
        else if (fault.kind == spectrum::SpectrumFault::Kind::NoRom)
            dialogs->showMessage(this, QStringLiteral("ПЗУ Spectrum 48K не найдено. Установите "
                                                      "пакет Debian opense-basic: в нём свободное "
                                                      "ПЗУ /usr/share/spectrum-roms/opense.rom."));
        else
            dialogs->showError(this, QStringLiteral("Не удалось запустить программу: ")
                                         + SpectrumFaultText(fault));
        return;
    }
    const QString program = QFile::decodeName(command.front().c_str());
    QStringList arguments;
    for (size_t k = 1; k < command.size(); ++k)
        arguments.append(QFile::decodeName(command[k].c_str()));
    QString reason;
    if (!dialogs->startEmulator(*emulatorRun, program, arguments, reason))
        dialogs->showError(this, QStringLiteral("Не удалось запустить эмулятор «%1»: %2")
                                     .arg(QDir::toNativeSeparators(program), reason));
}

// An emulator that ends as soon as it starts has said why: the user sees it, not the
// editor's own standard error.
void TForm1::ReportEmulatorFailure(const QString& program, int exitCode, const QString& output)
{
    const QString how = exitCode < 0 ? QStringLiteral("аварийно завершился")
                                     : QStringLiteral("завершился с кодом %1").arg(exitCode);
    QString text = QStringLiteral("Эмулятор «%1» %2 сразу после запуска.")
                       .arg(QDir::toNativeSeparators(program), how);
    if (!output.isEmpty())
        text += QStringLiteral("\nЕго сообщения:\n") + output;
    dialogs->showError(this, text);
}
