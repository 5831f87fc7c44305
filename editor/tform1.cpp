// The main window's table of contents: its set-up steps, the described event table, its lifetime.
#include "tform1.h"

#include "debugcontroller.h"
#include "editorfonts.h"
#include "emulatorrun.h"
#include "recentfiles.h"
#include "statusline.h"
#include "toolbarimages.h"
#include "unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

namespace {

constexpr int kMessageListHeight = 71;

// An item of a menu, named as the window's components are.
QAction* AddMenuItem(QMenu* menu, const char* caption, const char* name)
{
    QAction* item = menu->addAction(QLatin1String(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), dialogs(&widgetDialogs)
{
    SetupWindow();
    SetupToolBar();
    SetupEditorPane();
    SetupMenus();
    SetupDialogs();
    SetupStatusBar();
    SetupWindowShortcuts();
    SetupFileWatch();
    SetupCodeEditing();
    ConnectCommands();
    FormCreate();
    SetupDebugger();
}

TForm1::~TForm1()
{
    delete debugger;  // it watches the controls below
    // The controls outlive this part of the window: nothing of theirs may call back into it.
    for (QObject* watched : {static_cast<QObject*>(Memo2), static_cast<QObject*>(Memo2->viewport()),
                             static_cast<QObject*>(Memo1), static_cast<QObject*>(Memo1->viewport()),
                             static_cast<QObject*>(Memo2->horizontalScrollBar()->parentWidget())})
        watched->removeEventFilter(this);
    Memo2->disconnect(this);
    Memo2->verticalScrollBar()->disconnect(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::SetupWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(captionBase);
    setFont(WindowFont());
    move(348, 84);
    resize(605, 620);
    setAcceptDrops(true);
}

void TForm1::SetupToolBar()
{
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
    SetupRunHereButton();
}

// Gutter and editor side by side above the message list, with the splitter between them.
void TForm1::SetupEditorPane()
{
    const QFont editorFont = EditorFont();

    Memo3 = new QPlainTextEdit;
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setFont(editorFont);
    Memo3->setFrameShape(QFrame::NoFrame);
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the gutter scroll its last number to the top, as far as the editor can scroll.
    Memo3->setCenterOnScroll(true);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without wrapping, as the gutter lays its numbers out: a document that differs gets it
    // when put in the gutter, which lays out every number again.
    QTextOption numbersOption(Qt::AlignRight);
    numbersOption.setWrapMode(QTextOption::NoWrap);
    Memo3->document()->setDefaultTextOption(numbersOption);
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
    // Long lines are not cut off at the window's edge.
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setTabChangesFocus(false);
    Memo2->setTabStopDistance(8 * QFontMetricsF(editorFont).horizontalAdvance(QLatin1Char(' ')));

    // Left of the editor: the gutter over a foot as high as the editor's horizontal scroll
    // bar, so that its last number is beside the editor's last visible line.
    auto* margin = new QWidget;
    margin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    marginGrid = new QGridLayout(margin);
    marginGrid->setContentsMargins(0, 0, 0, 0);
    marginGrid->setSpacing(0);
    marginGrid->addWidget(Memo3, 0, 0);
    gutterFoot = new QWidget;
    gutterFoot->setObjectName(QStringLiteral("gutterFoot"));
    gutterFoot->setAutoFillBackground(true);
    QPalette footPalette = gutterFoot->palette();
    footPalette.setColor(QPalette::Window, light3D);
    gutterFoot->setPalette(footPalette);
    gutterFoot->hide();
    marginGrid->addWidget(gutterFoot, 1, 0, 1, -1);

    auto* pane = new QWidget;
    editorPane = new QVBoxLayout(pane);
    editorPane->setContentsMargins(0, 0, 0, 0);
    editorPane->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(margin);
    row->addWidget(Memo2);
    editorPane->addLayout(row, 1);
    SetupEditorBars(editorPane);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(pane);
    Splitter1->addWidget(Memo1);
    Splitter1->setHandleWidth(9);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    setCentralWidget(Splitter1);
}

// The menu bar, menu by menu from left to right: each step adds its menu and then its items.
void TForm1::SetupMenus()
{
    SetupFileMenu();
    SetupEditMenu();
    SetupViewMenu();
    SetupCompilerMenu();
    SetupToolsMenu();
    SetupHelpMenu();
    SetupRecentFilesMenu();
    SetupExitCommand();
    SetupViewOptions();
    SetupRunHereCommand();
    SetupConvertCommand();
}

void TForm1::SetupFileMenu()
{
    File1 = menuBar()->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = AddMenuItem(File1, "New", "New1");
    Load1 = AddMenuItem(File1, "Open", "Load1");
    Save1 = AddMenuItem(File1, "Save", "Save1");
    s1 = AddMenuItem(File1, "Save as...", "s1");
    // Items of other pieces go before this separator, Recent files and Exit after it.
    fileCommandsEnd = File1->addSeparator();
}

void TForm1::SetupViewMenu()
{
    N1 = menuBar()->addMenu(QStringLiteral("View"));
    N1->setObjectName(QStringLiteral("N1"));
    Toolbar2 = AddMenuItem(N1, "Toolbar", "Toolbar2");
    Toolbar2->setCheckable(true);
    Toolbar2->setChecked(true);
}

void TForm1::SetupCompilerMenu()
{
    Compiler1 = menuBar()->addMenu(QStringLiteral("Compiler"));
    Compiler1->setObjectName(QStringLiteral("Compiler1"));
    Compile1 = AddMenuItem(Compiler1, "Compile", "Compile1");
    Savebytes1 = AddMenuItem(Compiler1, "Save code", "Savebytes1");
    Savetape1 = AddMenuItem(Compiler1, "Save tape...", "Savetape1");
    Run1 = AddMenuItem(Compiler1, "Run", "Run1");
}

void TForm1::SetupToolsMenu()
{
    Tools1 = menuBar()->addMenu(QStringLiteral("Tools"));
    Tools1->setObjectName(QStringLiteral("Tools1"));
    Spriteeditor1 = AddMenuItem(Tools1, "Sprite editor", "Spriteeditor1");
}

void TForm1::SetupDialogs()
{
    const QString textFiles = QStringLiteral("Текстовый файл (*.txt)");
    OpenDialog1 = {EditorFileDialog::Open, textFiles, QString(), QString()};
    SaveDialog2 = {EditorFileDialog::Save, textFiles, QStringLiteral("txt"), QString()};
    SaveDialog1 = {EditorFileDialog::Save, QStringLiteral("Байт-код Z-80 (*.zx-code)"),
                   QStringLiteral("zx-code"), QString()};
    SaveDialog3 = {EditorFileDialog::Save,
                   QStringLiteral("Лента TAP (*.tap);;Лента TZX (*.tzx)"), QStringLiteral("tap"), QString()};
}

// Below the message list: messages of the commands, the cursor's place, the pieces' fields.
void TForm1::SetupStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusLine = new StatusLine(statusBar(), Memo2);
    // At the window's opening width a long message is cut: its tool tip holds it whole.
    connect(statusBar(), &QStatusBar::messageChanged, statusBar(), &QWidget::setToolTip);
}

// The described event table: every button and menu item to its handler.
void TForm1::ConnectCommands()
{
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
    // The scroll area shows and hides the bar's container, not the bar.
    Memo2->horizontalScrollBar()->parentWidget()->installEventFilter(this);
    // Scrolling repaints the editor anyway; this keeps the gutter in step before that paint.
    connect(Memo2->verticalScrollBar(), &QScrollBar::valueChanged, this, &TForm1::AlignGutter);
    // Sent whenever the editor scrolls or redraws, before it paints.
    connect(Memo2, &QPlainTextEdit::updateRequest, this, &TForm1::AlignGutter);
    UpdateCaption();
}

void TForm1::setDialogs(EditorDialogs* replacement)
{
    dialogs = replacement ? replacement : &widgetDialogs;
}

void TForm1::setSpriteWindow(QDialog* window, std::function<bool()> mayClose)
{
    spriteWindow = window;
    spriteMayClose = std::move(mayClose);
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

namespace {

const QString kCloseWaits = QStringLiteral("Окно закроется, когда команда завершится");

}  // namespace

void TForm1::closeEvent(QCloseEvent* event)
{
    // Not while a text is going in or a long command runs: the window closes once that is
    // done and it has asked.
    if (loadingText || runningLong) {
        closeAsked = true;
        statusBar()->showMessage(kCloseWaits);
        event->ignore();
        return;
    }
    const bool closing = AskToSaveChanges() && (!spriteMayClose || spriteMayClose());
    // Asked and answered, the close is no longer waiting, whatever came during a Save.
    closeAsked = false;
    if (closing) {
        event->accept();
        return;
    }
    event->ignore();
    if (statusBar()->currentMessage() == kCloseWaits)
        statusBar()->clearMessage();
}

TForm1::LongCommand::LongCommand(TForm1* window)
    : window(window), outermost(!window->runningLong)
{
    window->runningLong = true;
}

TForm1::LongCommand::~LongCommand()
{
    if (!outermost)
        return;
    window->runningLong = false;
    window->CloseWhenIdle();
}

// From the event loop: the command that ran long may go on a while (Open puts the text in
// after reading it, Compile shows its messages).
void TForm1::CloseWhenIdle()
{
    if (closeAsked)
        QMetaObject::invokeMethod(this, &TForm1::CloseAsAsked, Qt::QueuedConnection);
}

void TForm1::CloseAsAsked()
{
    if (!closeAsked)
        return;
    // A later long part, or a dialog of the same command (Save code's file dialog after
    // Compile), comes here again when it ends.
    if (runningLong || loadingText || blocked) {
        statusBar()->showMessage(kCloseWaits);
        return;
    }
    close();
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked) {
        blocked = true;
    } else if (event->type() == QEvent::WindowUnblocked) {
        blocked = false;
        CloseWhenIdle();
    }
    return QMainWindow::event(event);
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

void TForm1::ShowSpriteWindow()
{
    if (spriteWindow)
        spriteWindow->exec();
}
