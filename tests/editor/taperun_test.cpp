// Save tape and Run: the tape read back with libspectrum, the emulator's command and snapshot.
#include "editortesting.h"

#include "emulator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <libspectrum.h>

#include <memory>

namespace {

// Prints "Hi" from 32772, after its text: the entry comes from ENT, not the first byte.
const char* const kHi =
    "        ORG 32768\n"
    "TEXT    DEFM \"Hi\"\n"
    "        DEFB 13,0\n"
    "START   LD HL,TEXT\n"
    "NEXT    LD A,(HL)\n"
    "        OR A\n"
    "        RET Z\n"
    "        RST 16\n"
    "        INC HL\n"
    "        JR NEXT\n"
    "        ENT START\n";

const QByteArray kHiCode = QByteArray::fromHex("48690D00210080" "7EB7C8D72318F9");
constexpr int kHiLoad = 32768;
constexpr int kHiEntry = 32772;

const QString kTapeFilter = QStringLiteral("Лента TAP (*.tap);;Лента TZX (*.tzx)");

// Sets an environment variable for one test and puts the old value back.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const QByteArray& value)
        : name(name), hadValue(qEnvironmentVariableIsSet(name)), oldValue(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        if (hadValue)
            qputenv(name, oldValue);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool hadValue;
    QByteArray oldValue;
};

// A directory to put on PATH, with an executable "fuse" in it or empty.
struct FakePath {
    QTemporaryDir dir;
    QString emulator;

    explicit FakePath(bool withEmulator)
    {
        if (!withEmulator)
            return;
        emulator = dir.filePath(QStringLiteral("fuse"));
        QFile file(emulator);
        if (file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nexit 0\n") > 0) {
            file.close();
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
    }
};

struct TapeDeleter {
    void operator()(libspectrum_tape* tape) const { libspectrum_tape_free(tape); }
};
struct SnapDeleter {
    void operator()(libspectrum_snap* snap) const { libspectrum_snap_free(snap); }
};

// The ROM blocks of a tape file as libspectrum reads them, flag and checksum included; a
// block of any other type reads as "?".
QList<QByteArray> TapeBlocks(const QByteArray& bytes, libspectrum_id_t type)
{
    QList<QByteArray> blocks;
    std::unique_ptr<libspectrum_tape, TapeDeleter> tape(libspectrum_tape_alloc());
    if (libspectrum_tape_read(tape.get(), reinterpret_cast<const libspectrum_byte*>(bytes.constData()),
                              static_cast<size_t>(bytes.size()), type, nullptr)
        != LIBSPECTRUM_ERROR_NONE)
        return blocks;
    libspectrum_tape_iterator it;
    for (libspectrum_tape_block* block = libspectrum_tape_iterator_init(&it, tape.get()); block;
         block = libspectrum_tape_iterator_next(&it)) {
        if (libspectrum_tape_block_type(block) != LIBSPECTRUM_TAPE_BLOCK_ROM) {
            blocks.append(QByteArray("?"));
            continue;
        }
        blocks.append(QByteArray(reinterpret_cast<const char*>(libspectrum_tape_block_data(block)),
                                 static_cast<qsizetype>(libspectrum_tape_block_data_length(block))));
    }
    return blocks;
}

// A block as the ROM saves it: the flag, the data, the XOR of both.
QByteArray RomBlock(char flag, const QByteArray& data)
{
    QByteArray block = flag + data;
    char sum = 0;
    for (char b : block)
        sum ^= b;
    return block + sum;
}

// A header block: type, name padded to 10, length, two parameters.
QByteArray Header(char type, const QByteArray& name, int length, int parameter1, int parameter2)
{
    QByteArray data = type + name.leftJustified(10, ' ');
    for (int word : {length, parameter1, parameter2})
        data += static_cast<char>(word & 0xFF) + QByteArray(1, static_cast<char>(word >> 8));
    return RomBlock(0, data);
}

// The value after option in a command line; "" when the option is not there.
QString OptionValue(const QStringList& command, const QString& option)
{
    const qsizetype at = command.indexOf(option);
    return at >= 0 && at + 1 < command.size() ? command.at(at + 1) : QString();
}

}  // namespace

class TapeRunTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The files of a directory, hidden ones too: what a command left behind.
    static QStringList Entries(const QString& directory)
    {
        return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                         QDir::Name);
    }

private slots:
    void initTestCase() { QCOMPARE(libspectrum_init(), LIBSPECTRUM_ERROR_NONE); }

    // The tape holds the BASIC loader and the code, in the format its extension names, with
    // the document's name in both headers.
    void saveTapeWritesLoaderAndCode_data()
    {
        QTest::addColumn<QString>("document");  // the source's file; "" for an unnamed one
        QTest::addColumn<QString>("answer");    // what the user types in the dialog
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("tzx");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("tap by the default extension")
            << QStringLiteral("hi.txt") << QStringLiteral("game") << QStringLiteral("game.tap")
            << false << QByteArray("hi");
        QTest::newRow("tzx by its extension")
            << QStringLiteral("hi.txt") << QStringLiteral("game.TZX") << QStringLiteral("game.TZX")
            << true << QByteArray("hi");
        QTest::newRow("unnamed document")
            << QString() << QStringLiteral("other.tap") << QStringLiteral("other.tap") << false
            << QByteArray("kovrask");
        QTest::newRow("long Cyrillic source name")
            << QStringLiteral("программа12.txt") << QStringLiteral("ru.tzx")
            << QStringLiteral("ru.tzx") << true << QByteArray("programma1");
    }
    void saveTapeWritesLoaderAndCode()
    {
        QFETCH(QString, document);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QFETCH(bool, tzx);
        QFETCH(QByteArray, name);
        QTemporaryDir out;
        WindowUnderTest w;
        if (!document.isEmpty()) {
            QVERIFY(WriteBytes(out.filePath(document), kHi));
            QVERIFY(w->LoadDocument(out.filePath(document)));
        } else {
            w->Memo2->setPlainText(QString::fromLatin1(kHi));
        }
        w.dialogs.files = {out.filePath(answer)};
        QTest::mouseClick(w->ToolButton9, Qt::LeftButton);

        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Байткода создан"));
        QCOMPARE(w.dialogs.fileDialogs.size(), 1);
        const EditorFileDialog& asked = w.dialogs.fileDialogs.at(0);
        QCOMPARE(asked.kind, EditorFileDialog::Save);
        QCOMPARE(asked.filter, kTapeFilter);
        QCOMPARE(asked.defaultSuffix, QStringLiteral("tap"));
        QVERIFY(w.dialogs.settled());
        QVERIFY(w.dialogs.errors.isEmpty());
        QVERIFY(w.dialogs.messages.isEmpty());

        const QByteArray bytes = ReadBytes(out.filePath(written));
        QCOMPARE(bytes.startsWith("ZXTape!\x1A"), tzx);
        const QList<QByteArray> blocks =
            TapeBlocks(bytes, tzx ? LIBSPECTRUM_ID_TAPE_TZX : LIBSPECTRUM_ID_TAPE_TAP);
        QCOMPARE(blocks.size(), 4);
        // 10 CLEAR 32767: LOAD "" CODE : RANDOMIZE USR 32772, starting itself at line 10.
        const QByteArray& basic = blocks.at(1);
        QCOMPARE(basic.at(0), '\xFF');
        const int basicLength = static_cast<int>(basic.size()) - 2;
        QCOMPARE(blocks.at(0), Header(0, name, basicLength, 10, basicLength));
        QVERIFY(basic.contains(QByteArray("\xFD" "32767")));
        QVERIFY(basic.contains(QByteArray("\xEF\"\"\xAF")));
        QVERIFY(basic.contains(QByteArray("\xF9\xC0") + QByteArray::number(kHiEntry)));
        QCOMPARE(blocks.at(2), Header(3, name, kHiCode.size(), kHiLoad, 32768));
        QCOMPARE(blocks.at(3), RomBlock('\xFF', kHiCode));
    }

    // The dialog offers the document's name for the tape and the loader; the user's choice
    // goes on the tape.
    void saveTapeTakesTheNameAndLoaderOfItsDialog_data()
    {
        QTest::addColumn<QString>("name");  // typed in the dialog
        QTest::addColumn<bool>("withLoader");
        QTest::addColumn<QByteArray>("written");  // the name in the code's header
        QTest::newRow("name, no loader") << QStringLiteral("GAME 2") << false << QByteArray("GAME 2");
        QTest::newRow("name, loader") << QStringLiteral("X") << true << QByteArray("X");
        QTest::newRow("name left empty") << QString() << false << QByteArray("hi");
    }
    void saveTapeTakesTheNameAndLoaderOfItsDialog()
    {
        QFETCH(QString, name);
        QFETCH(bool, withLoader);
        QFETCH(QByteArray, written);
        QTemporaryDir out;
        WindowUnderTest w;
        QVERIFY(WriteBytes(out.filePath(QStringLiteral("hi.txt")), kHi));
        QVERIFY(w->LoadDocument(out.filePath(QStringLiteral("hi.txt"))));
        w.dialogs.files = {out.filePath(QStringLiteral("t.tap"))};
        w.dialogs.tapeChoices = {TapeChoice{name, withLoader}};
        w->Savetape1->trigger();
        QVERIFY(w.dialogs.settled());
        QCOMPARE(w.dialogs.tapeOffered.size(), 1);
        QCOMPARE(w.dialogs.tapeOffered.at(0).name, QStringLiteral("hi"));
        QVERIFY(w.dialogs.tapeOffered.at(0).withLoader);
        const QList<QByteArray> blocks =
            TapeBlocks(ReadBytes(out.filePath(QStringLiteral("t.tap"))), LIBSPECTRUM_ID_TAPE_TAP);
        QCOMPARE(blocks.size(), withLoader ? 4 : 2);
        QCOMPARE(blocks.at(blocks.size() - 2), Header(3, written, kHiCode.size(), kHiLoad, 32768));
        QCOMPARE(blocks.constLast(), RomBlock('\xFF', kHiCode));
    }

    // The real dialog shows the tape's options under the file name and opens on the
    // document's name with the tape's extension.
    void realTapeDialogOffersNameAndLoader()
    {
        WidgetEditorDialogs real;
        TForm1 window;
        EditorFileDialog dialog = window.SaveDialog3;
        dialog.startPath = path(QStringLiteral("game.tap"));
        TapeChoice choice{QStringLiteral("hi"), true};
        QString offeredName;
        QString suggested;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = box ? box->findChild<QLineEdit*>(QStringLiteral("tapeNameEdit")) : nullptr;
            auto* loader = box ? box->findChild<QCheckBox*>(QStringLiteral("tapeLoaderBox")) : nullptr;
            auto* file = box ? box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name || !loader || !file) {
                if (box)
                    box->reject();
                return;
            }
            offeredName = name->text();
            suggested = file->text();
            name->setText(QStringLiteral("NEW"));
            loader->setChecked(false);
            QMetaObject::invokeMethod(box, "accept");
        });
        QCOMPARE(real.chooseTapeFile(&window, dialog, choice), path(QStringLiteral("game.tap")));
        QCOMPARE(offeredName, QStringLiteral("hi"));
        QCOMPARE(suggested, QStringLiteral("game.tap"));
        QCOMPARE(choice.name, QStringLiteral("NEW"));
        QVERIFY(!choice.withLoader);
    }

    // Nothing to place: no dialog, no emulator, only the messages of the compilation.
    void failedCompilationDoesNothingMore_data()
    {
        QTest::addColumn<bool>("run");
        QTest::newRow("save tape") << false;
        QTest::newRow("run") << true;
    }
    void failedCompilationDoesNothingMore()
    {
        QFETCH(bool, run);
        FakePath fake(true);
        EnvironmentOverride searchPath("PATH", QFile::encodeName(fake.dir.path()));
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n        LD A,999\n"));
        if (run)
            w->Run1->trigger();
        else
            w->Savetape1->trigger();
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 2: Ошибка"));
        QVERIFY(w.dialogs.fileDialogs.isEmpty());
        QVERIFY(w.dialogs.messages.isEmpty());
        QVERIFY(w.dialogs.errors.isEmpty());
        QVERIFY(w.dialogs.started.isEmpty());
    }

    // A program that compiles but has no place on a Spectrum is told before anything is asked
    // or started, in Russian like every message; a line at fault is also named in the message
    // list, where a double-click leads to it.
    void programWithoutAPlaceIsToldFirst_data()
    {
        QTest::addColumn<bool>("run");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("line");  // the message line added after the compilation's
        const QString inRom = QStringLiteral("        LD A,1\n        RET\n");
        const QString badEntry = QStringLiteral("        ORG 32768\n        RET\n        ENT NOWHERE\n");
        const QString noCode = QStringLiteral("        ORG 32768\nX       EQU 5\n");
        const QString entryText = QStringLiteral("операнд ENT нельзя вычислить (нужны число или известные метки)");
        QTest::newRow("tape, code in the ROM") << false << inRom << QStringLiteral("в ПЗУ") << QString();
        QTest::newRow("run, code in the ROM") << true << inRom << QStringLiteral("в ПЗУ") << QString();
        QTest::newRow("tape, bad ENT") << false << badEntry << QStringLiteral("строка 3: ") + entryText
                                       << QStringLiteral("Строка 3: ") + entryText;
        QTest::newRow("run, bad ENT") << true << badEntry << QStringLiteral("строка 3: ") + entryText
                                      << QStringLiteral("Строка 3: ") + entryText;
        QTest::newRow("tape, no code") << false << noCode << QStringLiteral("нет кода") << QString();
        QTest::newRow("run, no code") << true << noCode << QStringLiteral("нет кода") << QString();
    }
    void programWithoutAPlaceIsToldFirst()
    {
        QFETCH(bool, run);
        QFETCH(QString, source);
        QFETCH(QString, reason);
        QFETCH(QString, line);
        FakePath fake(true);
        EnvironmentOverride searchPath("PATH", QFile::encodeName(fake.dir.path()));
        WindowUnderTest w;
        w->Memo2->setPlainText(source);
        if (run)
            QTest::mouseClick(w->ToolButton10, Qt::LeftButton);
        else
            QTest::mouseClick(w->ToolButton9, Qt::LeftButton);
        QStringList messages = MessageLines(*w.window);
        if (!line.isEmpty()) {
            QCOMPARE(messages.takeLast(), line);
            QVERIFY(w->GoToMessageLine(line));
            QCOMPARE(w->Memo2->textCursor().blockNumber(), 2);
        }
        QCOMPARE(messages.constLast(), QStringLiteral("Байткода создан"));
        QCOMPARE(w.dialogs.errors.size(), 1);
        const QString error = w.dialogs.errors.at(0);
        QVERIFY2(error.startsWith(run ? QStringLiteral("Не удалось запустить программу: ")
                                      : QStringLiteral("Не удалось записать ленту: ")),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Every word of it Russian: no Latin letters but the assembler's own (ENT, ORG).
        QVERIFY2(!QString(error).remove(QStringLiteral("ENT")).remove(QStringLiteral("ORG"))
                      .remove(QStringLiteral("Spectrum")).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(error));
        QVERIFY(w.dialogs.fileDialogs.isEmpty());
        QVERIFY(w.dialogs.started.isEmpty());
    }

    // A failed write names the file and the reason and leaves no file, not even a temporary one.
    void failedTapeWriteLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << QStringLiteral("missing/game.tap")
                                        << QStringLiteral("нет такого файла или папки");
        QTest::newRow("a folder in the way") << QStringLiteral("folder.tap")
                                             << QStringLiteral("это папка, а не файл");
    }
    void failedTapeWriteLeavesNothingBehind()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("folder.tap")));
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(kHi));
        w.dialogs.files = {out.filePath(target)};
        w->SaveTape();
        QCOMPARE(w.dialogs.errors.size(), 1);
        const QString error = w.dialogs.errors.at(0);
        QVERIFY2(error.startsWith(QStringLiteral("Не удалось сохранить ленту в файл «%1»: ")
                                      .arg(QDir::toNativeSeparators(out.filePath(target)))),
                 qPrintable(error));
        QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
        QCOMPARE(Entries(out.path()), QStringList{QStringLiteral("folder.tap")});
        QVERIFY(Entries(out.filePath(QStringLiteral("folder.tap"))).isEmpty());
        QVERIFY(w->hasCompiledCode());
    }

    // Run writes a snapshot into a folder of the window's own and starts the emulator found on
    // PATH on it, as a 48K machine with the ROM the snapshot was booted with.
    void runStartsTheEmulatorOnItsSnapshot()
    {
        const std::string rom = spectrum::FindSpectrumRom();
        if (rom.empty())
            QSKIP("no 48K ROM installed (Debian opense-basic)");
        FakePath fake(true);
        QTemporaryDir temp;
        EnvironmentOverride searchPath("PATH", QFile::encodeName(fake.dir.path()));
        EnvironmentOverride tempPath("TMPDIR", QFile::encodeName(temp.path()));
        auto w = std::make_unique<WindowUnderTest>();
        (*w)->Memo2->setPlainText(QString::fromLatin1(kHi));
        QTest::mouseClick((*w)->ToolButton10, Qt::LeftButton);

        QCOMPARE(MessageLines(*w->window).constLast(), QStringLiteral("Байткода создан"));
        QVERIFY(w->dialogs.messages.isEmpty());
        QVERIFY(w->dialogs.errors.isEmpty());
        QCOMPARE(w->dialogs.started.size(), 1);
        const QStringList command = w->dialogs.started.at(0);
        QCOMPARE(command.at(0), fake.emulator);
        QCOMPARE(OptionValue(command, QStringLiteral("--machine")), QStringLiteral("48"));
        QCOMPARE(OptionValue(command, QStringLiteral("--rom-48")), QString::fromStdString(rom));
        const QString snapshot = OptionValue(command, QStringLiteral("--snapshot"));
        QCOMPARE(QFileInfo(snapshot).fileName(), QStringLiteral("run.z80"));
        QVERIFY2(snapshot.startsWith(temp.path() + QLatin1Char('/')), qPrintable(snapshot));

        // The emulator reads the snapshot after Run has returned: it is still there, whole.
        const QByteArray bytes = ReadBytes(snapshot);
        std::unique_ptr<libspectrum_snap, SnapDeleter> snap(libspectrum_snap_alloc());
        QCOMPARE(libspectrum_snap_read(snap.get(), reinterpret_cast<const libspectrum_byte*>(bytes.constData()),
                                       static_cast<size_t>(bytes.size()), LIBSPECTRUM_ID_SNAPSHOT_Z80,
                                       nullptr),
                 LIBSPECTRUM_ERROR_NONE);
        QCOMPARE(libspectrum_snap_machine(snap.get()), LIBSPECTRUM_MACHINE_48);
        QCOMPARE(static_cast<int>(libspectrum_snap_pc(snap.get())), kHiEntry);
        const libspectrum_byte* page2 = libspectrum_snap_pages(snap.get(), 2);  // 32768-49151
        QVERIFY(page2);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(page2), kHiCode.size()), kHiCode);

        // A second Run, of changed code, goes to the same place.
        (*w)->Memo2->setPlainText(QString::fromLatin1(kHi).replace(QStringLiteral("\"Hi\""),
                                                                   QStringLiteral("\"Yo\"")));
        (*w)->Run1->trigger();
        QCOMPARE(w->dialogs.started.size(), 2);
        QCOMPARE(w->dialogs.started.at(1), command);
        QVERIFY(ReadBytes(snapshot) != bytes);
        QCOMPARE(Entries(QFileInfo(snapshot).path()), QStringList{QStringLiteral("run.z80")});

        // Closing the window takes its snapshots with it.
        w.reset();
        QVERIFY(Entries(temp.path()).isEmpty());
    }

    // Without an emulator on PATH the user learns which package to install; nothing starts.
    void noEmulatorSaysWhichPackageToInstall()
    {
        FakePath empty(false);
        EnvironmentOverride searchPath("PATH", QFile::encodeName(empty.dir.path()));
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(kHi));
        w->RunProgram();
        QVERIFY(w.dialogs.errors.isEmpty());
        QCOMPARE(w.dialogs.messages.size(), 1);
        const QString message = w.dialogs.messages.at(0);
        QVERIFY2(message.startsWith(QStringLiteral("Эмулятор ZX Spectrum не найден")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("пакет Debian fuse-emulator-sdl")), qPrintable(message));
        QVERIFY(w.dialogs.started.isEmpty());
    }

    void emulatorThatDoesNotStartIsReported()
    {
        if (spectrum::FindSpectrumRom().empty())
            QSKIP("no 48K ROM installed (Debian opense-basic)");
        FakePath fake(true);
        EnvironmentOverride searchPath("PATH", QFile::encodeName(fake.dir.path()));
        WindowUnderTest w;
        w.dialogs.startFailure = QStringLiteral("нет прав доступа");
        w->Memo2->setPlainText(QString::fromLatin1(kHi));
        w->RunProgram();
        QCOMPARE(w.dialogs.errors,
                 QStringList{QStringLiteral("Не удалось запустить эмулятор «%1»: нет прав доступа")
                                 .arg(fake.emulator)});
    }

    // TMPDIR naming no folder must neither pass silently nor put the snapshots elsewhere.
    void runWithoutATemporaryFolderIsReported_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << QStringLiteral("no-such-folder")
                                        << QStringLiteral("такой папки нет");
        QTest::newRow("a file") << QStringLiteral("plain-file") << QStringLiteral("часть пути — не папка");
    }
    void runWithoutATemporaryFolderIsReported()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, reason);
        QVERIFY(WriteBytes(path(QStringLiteral("plain-file")), "x"));
        FakePath fake(true);
        EnvironmentOverride searchPath("PATH", QFile::encodeName(fake.dir.path()));
        EnvironmentOverride tempPath("TMPDIR", QFile::encodeName(path(tmpdir)));
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(kHi));
        w->RunProgram();
        QCOMPARE(w.dialogs.errors.size(), 1);
        const QString error = w.dialogs.errors.at(0);
        QVERIFY2(error.startsWith(
                     QStringLiteral("Не удалось создать временную папку в «%1»: ").arg(path(tmpdir))),
                 qPrintable(error));
        QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(w.dialogs.started.isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("no-such-folder"))));
    }

    // In the real dialog a name typed while TZX is picked gets ".tzx", not the first type's ".tap".
    void realDialogTakesTheExtensionOfThePickedType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("tap, as at first") << 0 << QStringLiteral("game.tap");
        QTest::newRow("tzx picked") << 1 << QStringLiteral("game.tzx");
    }
    void realDialogTakesTheExtensionOfThePickedType()
    {
        QFETCH(int, type);
        QFETCH(QString, chosen);
        WidgetEditorDialogs real;
        TForm1 window;
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* types = box ? box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
            auto* name = box ? box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!types || !name) {
                if (box)
                    box->reject();
                return;
            }
            answered = types->count() == 2;
            types->setCurrentIndex(type);
            emit types->textActivated(types->itemText(type));  // as a pick with the mouse does
            name->setText(path(QStringLiteral("game")));
            QMetaObject::invokeMethod(box, "accept");  // the dialog reads the typed name
        });
        const QString file = real.chooseFile(&window, window.SaveDialog3);
        QVERIFY(answered);
        QCOMPARE(file, path(chosen));
    }

    // The real starter hands every argument over as it is, blanks and semicolons included:
    // no shell reads them.
    void realStarterPassesArgumentsWithoutAShell()
    {
        WidgetEditorDialogs real;
        const QString target = path(QStringLiteral("started; rm -rf $HOME 'x'"));
        QString error;
        QVERIFY2(real.startDetached(QStringLiteral("/usr/bin/touch"), {target}, error),
                 qPrintable(error));
        QTRY_VERIFY(QFileInfo::exists(target));

        QVERIFY(!real.startDetached(path(QStringLiteral("no-such-emulator")), {}, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_MAIN(TapeRunTest)
#include "taperun_test.moc"
