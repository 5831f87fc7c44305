// The main window's layout, its document commands, and the commands that run the assembler.
#include "tform1.h"

#include "codefile.h"
#include "emulator.h"
#include "programimage.h"
#include "source.h"
#include "tape.h"
#include "toolbarimages.h"
#include "unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

TForm1* Form1 = nullptr;

namespace {

constexpr int kMessageListHeight = 71;

// 8-point Courier New bold, or the system's fixed-pitch font where Courier New is missing.
QFont EditorFont()
{
    QFont font(QStringLiteral("Courier New"), 8, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
        font.setBold(true);
    }
    return font;
}

QFont WindowFont()
{
    QFont font = QWidget().font();
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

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

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The S key, also while a Russian layout puts Ы on it.
bool IsSKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_S || key->key() == 0x042B;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), dialogs(&widgetDialogs)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(captionBase);
    setFont(WindowFont());
    move(348, 84);
    resize(605, 620);
    const QFont editorFont = EditorFont();

    ImageList1 = ToolBarImages();
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    ToolBar1->setFixedHeight(33);  // after addToolBar, which sets the bar's size limits anew
    auto button = [this](const char* name, const char* tip, int image) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(tip));
        b->setIcon(ImageList1.at(image));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(24, 24);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    auto separator = [this](const char* name, int width) {
        auto* s = new QFrame(ToolBar1);
        s->setObjectName(QLatin1String(name));
        s->setFrameShape(QFrame::VLine);
        s->setFrameShadow(QFrame::Sunken);
        s->setFixedWidth(width);
        ToolBar1->addWidget(s);
        return s;
    };
    ToolButton1 = button("ToolButton1", "New", 0);
    ToolButton3 = button("ToolButton3", "Open", 2);
    ToolButton2 = button("ToolButton2", "Save", 1);
    ToolButton4 = separator("ToolButton4", 9);
    ToolButton5 = button("ToolButton5", "Compile", 3);
    ToolButton6 = button("ToolButton6", "Save code", 4);
    ToolButton9 = button("ToolButton9", "Save tape", 6);
    ToolButton10 = button("ToolButton10", "Run", 7);
    ToolButton7 = separator("ToolButton7", 8);
    ToolButton8 = button("ToolButton8", "Sprite editor", 5);

    Memo3 = new QPlainTextEdit;
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setFont(editorFont);
    Memo3->setFrameShape(QFrame::NoFrame);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the gutter scroll its last number to the top, as far as the editor can scroll.
    Memo3->setCenterOnScroll(true);
    Memo3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo3->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
    Memo3->document()->setUndoRedoEnabled(false);
    Memo3->setTextInteractionFlags(Qt::NoTextInteraction);
    Memo3->setFocusPolicy(Qt::NoFocus);
    Memo3->setEnabled(false);
    Memo3->setFixedWidth(kGutterWidth);
    QPalette gutterPalette = Memo3->palette();
    const QColor light3D = gutterPalette.color(QPalette::Active, QPalette::Midlight);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        gutterPalette.setColor(group, QPalette::Base, light3D);
    gutterPalette.setColor(QPalette::Disabled, QPalette::Text,
                           gutterPalette.color(QPalette::Active, QPalette::Dark).darker(150));
    Memo3->setPalette(gutterPalette);

    Memo2 = new QPlainTextEdit;
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setFont(editorFont);
    Memo2->setFrameShape(QFrame::NoFrame);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setTabChangesFocus(false);
    Memo2->setTabStopDistance(8 * QFontMetricsF(editorFont).horizontalAdvance(QLatin1Char(' ')));

    auto* editorPane = new QWidget;
    auto* row = new QHBoxLayout(editorPane);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Memo3);
    row->addWidget(Memo2);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(editorPane);
    Splitter1->addWidget(Memo1);
    Splitter1->setHandleWidth(9);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    setCentralWidget(Splitter1);

    File1 = menuBar()->addMenu(QStringLiteral("File"));
    New1 = File1->addAction(QStringLiteral("New"));
    Load1 = File1->addAction(QStringLiteral("Open"));
    Save1 = File1->addAction(QStringLiteral("Save"));
    s1 = File1->addAction(QStringLiteral("Save as..."));
    N1 = menuBar()->addMenu(QStringLiteral("View"));
    Toolbar2 = N1->addAction(QStringLiteral("Toolbar"));
    Toolbar2->setCheckable(true);
    Toolbar2->setChecked(true);
    Compiler1 = menuBar()->addMenu(QStringLiteral("Compiler"));
    Compile1 = Compiler1->addAction(QStringLiteral("Compile"));
    Savebytes1 = Compiler1->addAction(QStringLiteral("Save code"));
    Savetape1 = Compiler1->addAction(QStringLiteral("Save tape..."));
    Run1 = Compiler1->addAction(QStringLiteral("Run"));
    Tools1 = menuBar()->addMenu(QStringLiteral("Tools"));
    Spriteeditor1 = Tools1->addAction(QStringLiteral("Sprite editor"));
    const QList<std::pair<QObject*, const char*>> names = {
        {File1, "File1"},       {New1, "New1"},         {Load1, "Load1"},
        {Save1, "Save1"},       {s1, "s1"},             {N1, "N1"},
        {Toolbar2, "Toolbar2"}, {Compiler1, "Compiler1"}, {Compile1, "Compile1"},
        {Savebytes1, "Savebytes1"}, {Savetape1, "Savetape1"}, {Run1, "Run1"},
        {Tools1, "Tools1"},     {Spriteeditor1, "Spriteeditor1"},
    };
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    const QString textFiles = QStringLiteral("Текстовый файл (*.txt)");
    OpenDialog1 = {EditorFileDialog::Open, textFiles, QString()};
    SaveDialog2 = {EditorFileDialog::Save, textFiles, QStringLiteral("txt")};
    SaveDialog1 = {EditorFileDialog::Save, QStringLiteral("Байт-код Z-80 (*.zx-code)"),
                   QStringLiteral("zx-code")};
    SaveDialog3 = {EditorFileDialog::Save,
                   QStringLiteral("Лента TAP (*.tap);;Лента TZX (*.tzx)"), QStringLiteral("tap")};

    connect(ToolButton1, &QToolButton::clicked, this, &TForm1::ToolButton1Click);
    connect(New1, &QAction::triggered, this, &TForm1::New1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TForm1::ToolButton3Click);
    connect(Load1, &QAction::triggered, this, &TForm1::Load1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TForm1::ToolButton2Click);
    connect(Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(s1, &QAction::triggered, this, &TForm1::s1Click);
    connect(Toolbar2, &QAction::triggered, this, &TForm1::Toolbar2Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TForm1::ToolButton5Click);
    connect(Compile1, &QAction::triggered, this, &TForm1::Compile1Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TForm1::ToolButton6Click);
    connect(Savebytes1, &QAction::triggered, this, &TForm1::Savebytes1Click);
    connect(ToolButton9, &QToolButton::clicked, this, &TForm1::ToolButton9Click);
    connect(Savetape1, &QAction::triggered, this, &TForm1::Savetape1Click);
    connect(ToolButton10, &QToolButton::clicked, this, &TForm1::ToolButton10Click);
    connect(Run1, &QAction::triggered, this, &TForm1::Run1Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TForm1::ToolButton8Click);
    connect(Spriteeditor1, &QAction::triggered, this, &TForm1::Spriteeditor1Click);
    connect(Memo2, &QPlainTextEdit::textChanged, this, &TForm1::Memo2Change);

    FormCreate();
}

TForm1::~TForm1()
{
    // The controls outlive this part of the window: nothing of theirs may call back into it.
    for (QObject* watched : {static_cast<QObject*>(Memo2), static_cast<QObject*>(Memo2->viewport()),
                             static_cast<QObject*>(Memo1), static_cast<QObject*>(Memo1->viewport())})
        watched->removeEventFilter(this);
    Memo2->disconnect(this);
    Memo2->verticalScrollBar()->disconnect(this);
    if (Form1 == this)
        Form1 = nullptr;
}

// The window starts with an empty, unnamed document; the gutter follows the editor from here on.
void TForm1::FormCreate()
{
    modified = false;
    ctrlSDown = false;
    gutterLineCount = 0;
    Memo2->viewport()->installEventFilter(this);
    Memo2->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    Memo1->installEventFilter(this);
    // Scrolling repaints the editor anyway; this keeps the gutter in step before that paint.
    connect(Memo2->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm1::AlignGutter);
    UpdateCaption();
}

void TForm1::setDialogs(EditorDialogs* replacement)
{
    dialogs = replacement ? replacement : &widgetDialogs;
}

void TForm1::setSpriteWindow(QDialog* window)
{
    spriteWindow = window;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo2->viewport() && event->type() == QEvent::Paint) {
        EditorWndProc(event);
    } else if (watched == Memo2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        Memo2KeyDown(key);
        return Memo2KeyPress(key);
    } else if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        return Memo1DblClick(static_cast<QMouseEvent*>(event));
    } else if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        return Memo1KeyDown(static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!placed) {
        placed = true;
        const int total = Splitter1->height() - Splitter1->handleWidth();
        Splitter1->setSizes({qMax(0, total - kMessageListHeight), kMessageListHeight});
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (AskToSaveChanges())
        event->accept();
    else
        event->ignore();
}

// The tool bar is shown and hidden by View > Toolbar only.
QMenu* TForm1::createPopupMenu()
{
    return nullptr;
}

void TForm1::ToolButton1Click() { StartNewDocument(); }
void TForm1::New1Click() { StartNewDocument(); }
void TForm1::ToolButton3Click() { OpenDocument(); }
void TForm1::Load1Click() { OpenDocument(); }
void TForm1::ToolButton2Click() { SaveDocument(); }
void TForm1::Save1Click() { SaveDocument(); }
void TForm1::s1Click() { SaveDocumentAs(); }
void TForm1::ToolButton5Click() { CompileDocument(); }
void TForm1::Compile1Click() { CompileDocument(); }
void TForm1::ToolButton6Click() { SaveCode(); }
void TForm1::Savebytes1Click() { SaveCode(); }
void TForm1::ToolButton9Click() { SaveTape(); }
void TForm1::Savetape1Click() { SaveTape(); }
void TForm1::ToolButton10Click() { RunProgram(); }
void TForm1::Run1Click() { RunProgram(); }
void TForm1::ToolButton8Click() { ShowSpriteWindow(); }
void TForm1::Spriteeditor1Click() { ShowSpriteWindow(); }

void TForm1::Toolbar2Click()
{
    ToolBar1->setVisible(ToolBar1->isHidden());
    Toolbar2->setChecked(!ToolBar1->isHidden());
}

void TForm1::Memo2Change()
{
    UpdateGutter();
    if (settingText)
        return;
    modified = true;
    UpdateCaption();
}

void TForm1::Memo2KeyDown(QKeyEvent* key)
{
    ctrlSDown = IsSKey(key) && key->modifiers().testFlag(Qt::ControlModifier);
}

bool TForm1::Memo2KeyPress(QKeyEvent* key)
{
    if (ctrlSDown) {
        SaveDocument();
        return true;
    }
    // Shift+Enter would put a line separator inside a line; every break is a new line here.
    if (IsEnter(key) && key->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier,
                        key->text());
        QCoreApplication::sendEvent(Memo2, &plain);
        return true;
    }
    return false;
}

bool TForm1::Memo1DblClick(QMouseEvent* mouse)
{
    return GoToMessageLine(Memo1->cursorForPosition(mouse->position().toPoint()).block().text());
}

bool TForm1::Memo1KeyDown(QKeyEvent* key)
{
    if (!IsEnter(key) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return GoToMessageLine(Memo1->textCursor().block().text());
}

bool TForm1::GoToMessageLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral("^Строка (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number < 1)
        return false;
    // The source may have shrunk since the message was written: the last line is nearest.
    QTextDocument* document = Memo2->document();
    const QTextBlock block = document->findBlockByNumber(qMin(number, document->blockCount()) - 1);
    Memo2->setTextCursor(QTextCursor(block));
    Memo2->centerCursor();
    Memo2->setFocus();
    return true;
}

void TForm1::UpdateCaption()
{
    QString caption = captionBase;
    if (!fileName.isEmpty())
        caption += QLatin1Char('[') + QFileInfo(fileName).fileName() + QLatin1Char(']');
    if (modified)
        caption += QLatin1Char('*');
    setWindowTitle(caption);
}

int TForm1::EditorLineCount() const
{
    const QTextDocument* document = Memo2->document();
    // A block's length counts its line break, so an empty last block has length 1.
    return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0);
}

QString TForm1::EditorText() const
{
    // Block by block: toPlainText() would turn non-breaking spaces (1251 byte A0) into blanks.
    QString text;
    for (QTextBlock block = Memo2->document()->begin(); block.isValid(); block = block.next()) {
        if (block != Memo2->document()->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

void TForm1::SetEditorText(const QString& text)
{
    settingText = true;
    Memo2->setPlainText(text);
    settingText = false;
}

void TForm1::NewDocument()
{
    settingText = true;
    Memo2->clear();
    settingText = false;
    Memo1->clear();
    UpdateGutter();
}

// New, from the menu and from the tool bar alike: an empty document bound to the old file
// would overwrite that file on the next Save.
void TForm1::StartNewDocument()
{
    if (!AskToSaveChanges())
        return;
    NewDocument();
    fileName.clear();
    modified = false;
    encoding = TextEncoding::Cp1251;
    byteOrderMark = false;
    UpdateCaption();
}

void TForm1::OpenDocument()
{
    if (!AskToSaveChanges())
        return;
    const QString path = ChooseFile(OpenDialog1);
    if (!path.isEmpty())
        LoadDocument(path);
    UpdateGutter();
    Memo1->clear();
}

bool TForm1::LoadDocument(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        dialogs->showMessage(this, QStringLiteral("Файл не найден"));
        return false;
    }
    auto failed = [&](const QString& reason) {
        dialogs->showError(this, QStringLiteral("Не удалось открыть файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), reason));
        return false;
    };
    if (info.isDir())
        return failed(QStringLiteral("это папка, а не файл"));
    if (info.size() > static_cast<qint64>(SourceBuffer::kMaxBytes))
        return failed(QStringLiteral("файл больше 1 ГБ, это не исходный текст"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    DecodedSource decoded;
    QString error;
    if (!DecodeSource(bytes, decoded, error))
        return failed(error);

    SetEditorText(decoded.text);
    encoding = decoded.encoding;
    byteOrderMark = decoded.byteOrderMark;
    fileName = info.absoluteFilePath();
    modified = false;
    UpdateCaption();
    return true;
}

bool TForm1::SaveDocument()
{
    if (fileName.isEmpty())
        return SaveDocumentAs();
    if (!WriteDocument(fileName))
        return false;
    modified = false;
    UpdateCaption();
    return true;
}

bool TForm1::SaveDocumentAs()
{
    const QString path = ChooseFile(SaveDialog2);
    if (path.isEmpty() || !WriteDocument(path))
        return false;
    fileName = QFileInfo(path).absoluteFilePath();
    modified = false;
    UpdateCaption();
    return true;
}

bool TForm1::WriteDocument(const QString& path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    auto failed = [&](const QString& reason) {
        dialogs->showError(this, QStringLiteral("Не удалось сохранить файл «%1»: %2")
                                     .arg(shownPath, reason));
        return false;
    };
    const QString text = EditorText();
    TextEncoding target = encoding;
    QByteArray bytes;
    QString error;
    if (!EncodeSource(text, target, byteOrderMark, bytes, error)) {
        if (target != TextEncoding::Cp1251 || error.isEmpty())
            return failed(error);
        // A character typed from outside code page 1251 need not cost the user the file.
        if (!dialogs->askYesNo(this, QStringLiteral("Файл «%1» нельзя записать в кодовой "
                                                    "странице 1251: %2.\nЗаписать его в UTF-8?")
                                         .arg(shownPath, error)))
            return false;
        target = TextEncoding::Utf8;
        if (!EncodeSource(text, target, false, bytes, error))
            return failed(error);
    }
    // Qt 6.4's QSaveFile renames its temporary file into place even when the buffered write
    // failed at commit (a full disk), so the shared writer of the code files does this too.
    std::string reason;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(),
                             std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             reason))
        return failed(QString::fromLocal8Bit(reason.c_str()));
    if (target != encoding) {
        encoding = target;
        byteOrderMark = false;
    }
    return true;
}

QString TForm1::ChooseFile(const EditorFileDialog& dialog)
{
    QString path = dialogs->chooseFile(this, dialog);
    if (!path.isEmpty() && !dialog.defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + dialog.defaultSuffix;
    return path;
}

bool TForm1::AskToSaveChanges()
{
    if (!modified)
        return true;
    const QString document =
        fileName.isEmpty() ? QStringLiteral("Документ")
                           : QStringLiteral("Документ «%1»").arg(QFileInfo(fileName).fileName());
    switch (dialogs->askUnsaved(this, document + QStringLiteral(" изменён. Сохранить изменения?"))) {
    case UnsavedAnswer::Save:
        return SaveDocument();
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        break;
    }
    return false;
}

bool TForm1::CompileDocument()
{
    LineList source;
    return CompileLines(source);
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
        if (!SourceLineBytes(block.text(), encoding, bytes, bad)) {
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
    codeCompiled = compiler.Compile(source, messages);
    return codeCompiled;
}

void TForm1::SaveCode()
{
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

namespace {

std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString FromLocal(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Compiles and places the program as the BASIC loader and a snapshot need it. A failed
// compilation has said everything in the message list; a program that cannot be placed is
// told in a message box that starts with failure.
bool TForm1::CompileProgram(spectrum::ProgramImage& image, const QString& failure)
{
    LineList source;
    if (!CompileLines(source))
        return false;
    std::string error;
    if (!spectrum::BuildProgramImage(compiler, source, image, error)
        || !spectrum::CheckPlacement(image, spectrum::Placement::WithBasic, error)) {
        dialogs->showError(this, failure + FromLocal(error));
        return false;
    }
    return true;
}

void TForm1::SaveTape()
{
    spectrum::ProgramImage image;
    if (!CompileProgram(image, QStringLiteral("Не удалось записать ленту: ")))
        return;
    const QString path = ChooseFile(SaveDialog3);
    if (path.isEmpty())
        return;
    spectrum::TapeOptions options;
    options.format = spectrum::TapeFormatForPath(LocalPath(path));
    options.name = spectrum::DefaultTapeName(LocalPath(fileName));
    std::string error;
    if (!spectrum::WriteTape(LocalPath(path), image, options, error))
        dialogs->showError(this, QStringLiteral("Не удалось сохранить ленту в файл «%1»: %2")
                                     .arg(QDir::toNativeSeparators(path), FromLocal(error)));
}

void TForm1::RunProgram()
{
    spectrum::ProgramImage image;
    if (!CompileProgram(image, QStringLiteral("Не удалось запустить программу: ")))
        return;
    if (!runDirectory) {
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
        auto made = std::make_unique<QTemporaryDir>(tempPath + QStringLiteral("/kovrask-run-XXXXXX"));
        if (!made->isValid()) {
            failed(tempPath, made->errorString());
            return;
        }
        runDirectory = std::move(made);
    }
    // One file for every run: a new snapshot is renamed into place, so an emulator still
    // starting reads the old one or the new one whole.
    const QString snapshot = runDirectory->filePath(QStringLiteral("run.z80"));
    std::vector<std::string> command;
    std::string error;
    if (!spectrum::PrepareRun(image, LocalPath(snapshot), command, error)) {
        if (error == spectrum::kNoEmulatorMessage)
            dialogs->showMessage(this, QStringLiteral("Эмулятор ZX Spectrum не найден. Установите "
                                                      "пакет Debian fuse-emulator-sdl (или "
                                                      "fuse-emulator-gtk): в нём эмулятор Fuse."));
        else if (error == spectrum::kNoRomMessage)
            dialogs->showMessage(this, QStringLiteral("ПЗУ Spectrum 48K не найдено. Установите "
                                                      "пакет Debian opense-basic: в нём свободное "
                                                      "ПЗУ /usr/share/spectrum-roms/opense.rom."));
        else
            dialogs->showError(this, QStringLiteral("Не удалось запустить программу: ")
                                         + FromLocal(error));
        return;
    }
    const QString program = QFile::decodeName(command.front().c_str());
    QStringList arguments;
    for (size_t k = 1; k < command.size(); ++k)
        arguments.append(QFile::decodeName(command[k].c_str()));
    QString reason;
    if (!dialogs->startDetached(program, arguments, reason))
        dialogs->showError(this, QStringLiteral("Не удалось запустить эмулятор «%1»: %2")
                                     .arg(QDir::toNativeSeparators(program), reason));
}

void TForm1::ShowSpriteWindow()
{
    if (spriteWindow)
        spriteWindow->exec();
}
