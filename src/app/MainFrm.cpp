#include "app/MainFrm.h"

#include "app/BookSafety.h"
#include "app/FileMenuHdl.h"
#include "app/ProtectionUpgrade.h"
#include "app/RecoveryCopies.h"
#include "app/StartPage.h"
#include "data/Backups.h"
#include "data/DayNumber.h"
#include "data/DocumentFile.h"
#include "data/DocumentSnapshot.h"
#include "data/Errors.h"
#include "data/find/MovementFinder.h"
#include "data/Format.h"
#include "data/ScheduledPosting.h"
#include "data/TableUtils.h"
#include "platform/Child.h"
#include "platform/db/PendingRecord.h"
#include "platform/DesignMetrics.h"
#include "platform/DialogService.h"
#include "platform/Help.h"
#include "platform/LayoutMnemonics.h"
#include "platform/NamedComboBoxes.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "widgets/AboutFrm.h"
#include "widgets/DotMatrixDisplay.h"
#include "widgets/EuroFrm.h"

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamisko {
namespace {

const QString kTitle = QStringLiteral("Οι ταμίσκες μου");
const QString kProblem = QStringLiteral("Πρόβλημα");
constexpr int kPasswordHelpContext = 70;
constexpr QSize kClientSize(792, 355);
constexpr QSize kMinimumSize(499, 322);
constexpr int kToolbarHeight = 45;
constexpr int kButtonHeight = 40;
constexpr int kBottomDockHeight = 9;
constexpr QSize kDisplayWindowSize(260, 41);

// The client area proper: every window in it fills it, document window or not.
class ClientArea final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
};

std::string fileNameBytes(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

// The wait cursor for as long as the object lives.
struct WaitCursor final
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString reason(const std::exception& error)
{
    return errorText(error);
}

const QString kWhenFormat = QStringLiteral("d/M/yyyy HH:mm:ss");

// A book in the old form cannot be protected by a password the old form cannot use.
QString legacyPasswordText(const QString& fileName)
{
    return QStringLiteral("Ο κωδικός είναι λάθος: το αρχείο %1 είναι προστατευμένο με την παλιά "
                          "μορφή, που δεν δέχεται κάποιους από τους χαρακτήρες του κωδικού "
                          "(μόνο της ελληνικής κωδικοσελίδας, Windows-1253).")
        .arg(fileName);
}

// The name under which a recovered document opens: its own, unless its book was written
// since, when it goes beside the book under a name of its own, so that no save replaces
// the newer book by mistake.
QString recoveredName(const RecoveryCopy& copy, const QString& defaultName)
{
    if (copy.bookState == RecoveredBook::ChangedSince) {
        const QFileInfo info(copy.book);
        return info.dir().filePath(
            QStringLiteral("%1 (ανάκτηση %2).tmk")
                .arg(info.completeBaseName(), copy.written.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    if (!copy.name.isEmpty())
        return copy.name;
    return copy.book.isEmpty() ? defaultName : copy.book;
}

QString recoveryQuestion(const RecoveryCopy& copy, const QString& name)
{
    const QString written = copy.written.toString(kWhenFormat);
    switch (copy.bookState) {
    case RecoveredBook::ChangedSince:
        return QStringLiteral("Το πρόγραμμα σταμάτησε πριν αποθηκευτούν οι αλλαγές στο %1. "
                              "Υπάρχει αντίγραφό τους της %2.\n\n"
                              "Το αρχείο άλλαξε στο δίσκο από τότε (%3)· μπορεί να έχει "
                              "αλλαγές που το αντίγραφο δεν έχει.\n\n"
                              "Να ανοίξει το αντίγραφο ως χωριστό έγγραφο, χωρίς να αλλάξει το "
                              "αρχείο (θα το αποθηκεύσετε εσείς, προτείνεται το όνομα %4), να "
                              "φυλαχτεί το αντίγραφο για αργότερα, ή να διαγραφεί;")
            .arg(copy.book, written, copy.bookModified.toString(kWhenFormat), name);
    case RecoveredBook::Missing:
        return QStringLiteral("Το πρόγραμμα σταμάτησε πριν αποθηκευτούν οι αλλαγές στο %1, "
                              "που δεν υπάρχει πια στο δίσκο. Υπάρχει αντίγραφο του εγγράφου "
                              "της %2.\n\n"
                              "Να ανοίξει το έγγραφο (θα το αποθηκεύσετε εσείς), να φυλαχτεί "
                              "το αντίγραφο για αργότερα, ή να διαγραφεί;")
            .arg(copy.book, written);
    default:
        return QStringLiteral("Το πρόγραμμα σταμάτησε πριν αποθηκευτούν οι αλλαγές στο %1. "
                              "Υπάρχει αντίγραφό τους της %2.\n\n"
                              "Να ανοίξει το έγγραφο με τις αλλαγές (θα το αποθηκεύσετε εσείς), "
                              "να φυλαχτεί το αντίγραφο για αργότερα, ή να διαγραφεί;")
            .arg(name, written);
    }
}

} // namespace

const QColor MainForm::kDisplayColour(206, 206, 206);
const QColor MainForm::kDisplayPixelOff(196, 196, 196);
const QColor MainForm::kHighlightColour(184, 198, 13);
const QColor MainForm::kHighlightPixelOff(168, 181, 13);

QIcon MainForm::ImageList(int index)
{
    static const std::array<const char*, 18> names = {
        nullptr,   nullptr,    "diaxronika", "recent",     "password", "exit",
        "pinakas", "open",     "kinisis",    "categories", "print",    "save",
        "save-as", "sigrisis", "new",        "help",       "about",    "euro"};
    if (index < 0 || index >= static_cast<int>(names.size()) || !names[index])
        return {};
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(names[index])));
}

MainForm::MainForm(const RegionalSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      Open(newAction(QStringLiteral("Άνοι&γμα"), 7, QKeySequence(Qt::CTRL | Qt::Key_O))),
      Save(newAction(QStringLiteral("&Αποθήκευση"), 11, QKeySequence(Qt::CTRL | Qt::Key_S))),
      SaveAs(newAction(QStringLiteral("Αποθήκευση &ως..."), 12)),
      New(newAction(QStringLiteral("&Νέο αρχείο"), 14, QKeySequence(Qt::CTRL | Qt::Key_N))),
      Kinisis(newAction(QStringLiteral("&Κινήσεις"), 8, Qt::Key_F5, 20)),
      Sigrisis(newAction(QStringLiteral("&Συγκρίσεις"), 13, Qt::Key_F7, 40)),
      Diaxronika(newAction(QStringLiteral("&Διαχρονικά"), 2, Qt::Key_F8, 50)),
      Pinakas(newAction(QStringLiteral("&Πίνακας"), 6, Qt::Key_F6, 30)),
      Password(newAction(QStringLiteral("&Κωδικός"), 4, {}, kPasswordHelpContext)),
      Exit(newAction(QStringLiteral("Έ&ξοδος"), 5)),
      Categories(newAction(QStringLiteral("Κα&τηγορίες"), 9, {}, 60)),
      About(newAction(QStringLiteral("&Πληροφορίες"), 16)),
      Help(newAction(QStringLiteral("&Βοήθεια"), 15)),
      PrintAction(newAction(QStringLiteral("&Εκτυπώσεις"), 10)),
      EuroComputer(newAction(QStringLiteral("&Ευρώ Κομπιούτερ"), 17, Qt::Key_F9)),
      NewKinisi(newAction(QStringLiteral("Νέα κίνηση"), -1, Qt::Key_F10)),
      ImportMovements(newAction(QStringLiteral("Εισα&γωγή κινήσεων..."), -1,
                                QKeySequence(Qt::CTRL | Qt::Key_I))),
      // F3: Ctrl+F is the table window's export.
      Find(newAction(QStringLiteral("Ανα&ζήτηση..."), -1, Qt::Key_F3, 30)),
      ActionList{Open,       Save,        SaveAs,       New,       Kinisis,         Sigrisis,
                 Diaxronika, Pinakas,     Password,     Exit,      Categories,      About,
                 Help,       PrintAction, EuroComputer, NewKinisi, ImportMovements, Find},
      RestoreBackup(newAction(QStringLiteral("&Επαναφορά αντιγράφου..."), -1)),
      Budget(newAction(QStringLiteral("Πρ&οϋπολογισμός"), -1, Qt::Key_F11, 90)),
      BalanceCourse(newAction(QStringLiteral("Πορεία &υπολοίπου"), -1, Qt::Key_F12, 100)),
      UndoAction(newAction(QStringLiteral("&Αναίρεση"), -1, QKeySequence(Qt::CTRL | Qt::Key_Z))),
      RedoAction(newAction(QStringLiteral("Επανά&ληψη"), -1, QKeySequence(Qt::CTRL | Qt::Key_Y))),
      ChangeHistory(newAction(QStringLiteral("&Ιστορικό αλλαγών..."), -1)),
      ScheduledMovements(newAction(QStringLiteral("Προγραμματισμέ&νες κινήσεις"), -1, {}, 80)),
      DueMovements(
          newAction(QStringLiteral("0 εκκρε&μείς"), -1, QKeySequence(Qt::CTRL | Qt::Key_E), 80)),
      FMH(new FileMenuHandler(this)), settings_(settings),
      safety_(std::make_unique<BookSafety>(
          [this] { return data_ ? DocumentSnapshot(*data_) : std::vector<uint8_t>(); })),
      upgrade_(std::make_unique<ProtectionUpgrade>([this] {
          return (FMH->ProfileDir.isEmpty() ? tamisko::ProfileDir() : FMH->ProfileDir) +
                 FMH->IniFileName;
      }))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamisko.svg")));

    for (QAction* action :
         {Save, SaveAs, Kinisis, Sigrisis, Diaxronika, Pinakas, Password, Categories, NewKinisi,
          ImportMovements, Find, Budget, BalanceCourse, UndoAction, RedoAction, ChangeHistory,
          ScheduledMovements, DueMovements})
        action->setEnabled(false);
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // From every window of the book, the history window included; a modal dialog keeps
    // them, and a field being edited takes them first (eventFilter).
    for (QAction* action : {UndoAction, RedoAction})
        action->setShortcutContext(Qt::ApplicationShortcut);
    qApp->installEventFilter(this);
    // The menus' Greek mnemonics answer to the same keys under a Latin layout.
    installLayoutIndependentMnemonics();
    enableNamedComboBoxes();
    DueMovements->setObjectName(QStringLiteral("DueMovements"));
    DueMovements->setToolTip(
        QStringLiteral("Οι προγραμματισμένες κινήσεις που εκκρεμούν (Ctrl+E)"));
    today_ = &days::today;
    // Stands in no menu and on no toolbar: only its shortcut reaches it.
    NewKinisi->setStatusTip(QStringLiteral("Δημιουργία νέα κίνησης"));
    NewKinisi->setToolTip(NewKinisi->statusTip());
    addAction(NewKinisi);

    const std::pair<QAction*, void (MainForm::*)()> handlers[] = {
        {Open, &MainForm::OpenExecute},
        {Save, &MainForm::SaveExecute},
        {SaveAs, &MainForm::SaveAsExecute},
        {New, &MainForm::NewExecute},
        {Kinisis, &MainForm::KinisisExecute},
        {Sigrisis, &MainForm::SigrisisExecute},
        {Diaxronika, &MainForm::DiaxronikaExecute},
        {Pinakas, &MainForm::PinakasExecute},
        {Password, &MainForm::PasswordExecute},
        {Exit, &MainForm::ExitExecute},
        {Categories, &MainForm::CategoriesExecute},
        {About, &MainForm::AboutExecute},
        {Help, &MainForm::HelpExecute},
        {PrintAction, &MainForm::PrintActionExecute},
        {EuroComputer, &MainForm::EuroComputerExecute},
        {NewKinisi, &MainForm::NewKinisiExecute},
        {Find, &MainForm::FindExecute},
        {ImportMovements, &MainForm::ImportMovementsExecute},
        {RestoreBackup, &MainForm::RestoreBackupExecute},
        {Budget, &MainForm::BudgetExecute},
        {BalanceCourse, &MainForm::BalanceCourseExecute},
        {UndoAction, &MainForm::UndoActionExecute},
        {RedoAction, &MainForm::RedoActionExecute},
        {ChangeHistory, &MainForm::ChangeHistoryExecute},
        {ScheduledMovements, &MainForm::ScheduledMovementsExecute},
        {DueMovements, &MainForm::DueMovementsExecute}};
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);

    createMenus();
    createToolbars();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    clientArea_ = new ClientArea(central);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    DockBottom = new QWidget(central);
    DockBottom->setObjectName(QStringLiteral("DockBottom"));
    DockBottom->setFixedHeight(kBottomDockHeight);
    layout->addWidget(clientArea_, 1);
    layout->addWidget(DockBottom);
    setCentralWidget(central);

    setUpFileMenuHandler();
    createStartPage();

    Timer.setInterval(kHighlightMilliseconds);
    connect(&Timer, &QTimer::timeout, this, &MainForm::TimerTimer);

    // The status line shows only while it has something to say: the client area keeps
    // its size otherwise.
    statusBar()->setObjectName(QStringLiteral("StatusLine"));
    statusBar()->hide();
    connect(statusBar(), &QStatusBar::messageChanged, statusBar(),
            [this](const QString& message) { statusBar()->setVisible(!message.isEmpty()); });
    midnight_.setSingleShot(true);
    connect(&midnight_, &QTimer::timeout, this, [this] {
        PostAutomaticSchedules();
        UpdateDueCount();
        scheduleMidnight();
    });

    Placement.setIniFileName(GetIniFileName());
    setMinimumSize(kMinimumSize);
    // The designed size at the designed font, larger with a larger one (and never larger
    // than the screen: setVisible).
    const DesignMetrics design;
    resize(design(kClientSize.width()),
           design(kClientSize.height()) + menuBar()->sizeHint().height());
}

MainForm::~MainForm()
{
    if (placementRestored_)
        Placement.save(*this);
}

QAction* MainForm::newAction(const QString& caption, int image, QKeySequence shortcut,
                             int helpContext)
{
    auto* action = new QAction(ImageList(image), caption, this);
    action->setShortcut(shortcut);
    if (helpContext)
        help::setHelpContext(action, helpContext);
    return action;
}

void MainForm::createMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&Αρχείο"));
    mnuFile->addActions({New, Open});
    mnuFile->addSeparator();
    mnuFile->addActions({Save, SaveAs, Password, RestoreBackup});
    LastSep = mnuFile->addSeparator();
    // The recent books follow, after a separator of their own (FileMenuHandler).
    mnuFile->addAction(Exit);

    mnuData = menuBar()->addMenu(QStringLiteral("&Δεδομένα"));
    mnuData->addActions({Kinisis, Pinakas, Find});
    mnuData->addSeparator();
    mnuData->addActions({Diaxronika, Sigrisis});
    mnuData->addSeparator();
    mnuData->addActions({Budget, BalanceCourse, ScheduledMovements, DueMovements});
    mnuData->addSeparator();
    mnuData->addAction(Categories);
    mnuData->addSeparator();
    mnuData->addAction(ImportMovements);
    mnuData->addSeparator();
    mnuData->addAction(PrintAction);
    // Last, so that the places of the menu's other commands stay as users know them.
    mnuData->addSeparator();
    mnuData->addActions({UndoAction, RedoAction, ChangeHistory});

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Βοήθεια"));
    mnuHelp->addAction(EuroComputer);
    mnuHelp->addSeparator();
    mnuHelp->addActions({Help, About});
}

void MainForm::createToolbars()
{
    // The title is what a screen reader calls the toolbar.
    const auto fixedToolbar = [this](const QString& name, const QString& title) {
        auto* toolbar = new QToolBar(title, this);
        toolbar->setObjectName(name);
        toolbar->setFloatable(false);
        toolbar->setMovable(false);
        // Nothing may close it, the main window's context menu included.
        toolbar->toggleViewAction()->setVisible(false);
        toolbar->setFixedHeight(kToolbarHeight);
        addToolBar(Qt::TopToolBarArea, toolbar);
        return toolbar;
    };

    MainToolbar = fixedToolbar(QStringLiteral("MainToolbar"), QStringLiteral("Παράθυρα"));
    MainToolbar->setIconSize(QSize(32, 32));
    MainToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [this](QAction* action, const QString& name) {
        MainToolbar->addAction(action);
        auto* toolButton = qobject_cast<QToolButton*>(MainToolbar->widgetForAction(action));
        toolButton->setObjectName(name);
        toolButton->setFixedHeight(kButtonHeight);
        return toolButton;
    };
    btnKinisis = button(Kinisis, QStringLiteral("btnKinisis"));
    MainToolbar->addSeparator();
    btnPinakas = button(Pinakas, QStringLiteral("btnPinakas"));
    MainToolbar->addSeparator();
    btnSigrisis = button(Sigrisis, QStringLiteral("btnSigrisis"));
    btnDiaxronika = button(Diaxronika, QStringLiteral("btnDiaxronika"));

    // The count of what is due stands at the right end of the menu bar: the toolbar has
    // no room left beside the display at the window's size.
    btnDue = new QToolButton(menuBar());
    btnDue->setObjectName(QStringLiteral("btnDue"));
    btnDue->setDefaultAction(DueMovements);
    btnDue->setAutoRaise(true);
    // Like the toolbar's buttons, out of the Tab order: Ctrl+E reaches it.
    btnDue->setFocusPolicy(Qt::NoFocus);
    btnDue->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menuBar()->setCornerWidget(btnDue, Qt::TopRightCorner);

    DisplayWindow = fixedToolbar(QStringLiteral("DisplayWindow"), QStringLiteral("Υπόλοιπο"));
    auto* displayArea = new QWidget(DisplayWindow);
    displayArea->setFixedSize(kDisplayWindowSize);
    LCD = new DotMatrixDisplay(displayArea);
    setUpDisplay();
    DisplayWindow->addWidget(displayArea);
}

void MainForm::setUpDisplay()
{
    LCD->setObjectName(QStringLiteral("LCD"));
    LCD->setColor(kDisplayColour);
    LCD->setPixelOff(kDisplayPixelOff);
    LCD->setPixelOn(Qt::black);
    LCD->setDotMatrix(DotMatrixDisplay::mat7x9);
    LCD->setPixelSize(DotMatrixDisplay::pix2x2);
    LCD->setPixelShape(DotMatrixDisplay::psSquare);
    LCD->setPixelSpacing(1);
    LCD->setCharSpacing(1);
    LCD->setLineSpacing(1);
    LCD->setBorderSpace(3);
    LCD->setBorderStyle(DotMatrixDisplay::bsNone);
    LCD->setDotMatrixBorders(DotMatrixDisplay::mbTop | DotMatrixDisplay::mbBottom);
    LCD->setIntensity(127);
    LCD->setSpecialEffects(DotMatrixDisplay::spInverse);
    LCD->setAnimationDelay(250);
    LCD->setAnimationRepeating(true);
    LCD->setAnimationUnits(DotMatrixDisplay::auPixel);
    LCD->setAnimationEnabled(true);
    // The counts last: the display takes the size of exactly one line of 12 characters.
    LCD->setNoOfLines(1);
    LCD->setNoOfChars(12);
    LCD->setLines({QStringLiteral(" Tamisko 1.3")});
    // The dots hold no Greek letters; a screen reader reads the banner in Greek.
    LCD->setAccessibleName(QStringLiteral("Οι ταμίσκες μου, έκδοση 1.3"));
}

void MainForm::createStartPage()
{
    startPage_ = new StartPage({New, Open, [this] { importFromBank(); },
                                [this](int index) {
                                    FMH->OpenRecentFile(index);
                                }},
                               clientArea_);
    connect(FMH, &FileMenuHandler::recentListChanged, startPage_,
            [this] { startPage_->setRecentFiles(FMH->RecentList()); });
}

void MainForm::importFromBank()
{
    if (FMH->FileName().isEmpty()) {
        FMH->NewFile();
        if (FMH->FileName().isEmpty())
            return;
    }
    ImportMovementsExecute();
}

void MainForm::setUpFileMenuHandler()
{
    FMH->IniFileName = QStringLiteral("Tamisko.ini");
    FMH->DefaultFileName = QStringLiteral("Νέες ταμίσκες.tmk");
    FMH->setMaxList(3);
    FMH->setFileMenu(mnuFile);
    FMH->NotFoundString = QStringLiteral("Δεν βρέθηκε το αρχείο %s.");
    FMH->FileChangedString =
        QStringLiteral("Το αρχείο %s έχει αλλάξει. Να αποθηκευτούν οι αλλαγές;");
    FMH->FileChangedCaption = QStringLiteral("Αποθήκευση αλλαγών");
    FMH->AddShortcut = true;
    FMH->NewItemImage = ImageList(3);
    FMH->setEnableMenuList(true);
    FMH->MoveToTop = true;
    FMH->ParamCountLook = 1;
    FMH->LoadNewOnStart = false;

    FMH->OpenDialog.title = QStringLiteral("Άνοιγμα αρχείου \"ταμίσκες\"");
    // Both spellings of the extension: this file system tells them apart.
    FMH->OpenDialog.filter = QStringLiteral("Ταμίσκες (*.tmk *.TMK)");
    FMH->OpenDialog.defaultSuffix = QStringLiteral("tmk");
    FMH->SaveDialog.title = QStringLiteral("Αποθήκευση αρχείου \"ταμίσκες\"");
    FMH->SaveDialog.filter = QStringLiteral("Ταμίσκες (*.tmk)");
    FMH->SaveDialog.defaultSuffix = QStringLiteral("tmk");
    FMH->SaveDialog.confirmCreate = true;

    FMH->OnOpen = [this](const QString& name) {
        return FMHOpen(name);
    };
    FMH->OnSave = [this](const QString& name) {
        return FMHSave(name);
    };
    FMH->OnNew = [this](const QString& name) {
        return FMHNew(name);
    };
    FMH->OnNewFormCaption = [this](const QString& name) {
        FMHNewFormCaption(name);
    };
    FMH->BeforeSave = [this](const QString& name) {
        return safety_->checkBeforeSave(name);
    };
    // A movement or category being typed goes into the document, or is dropped, only as
    // the user says.
    FMH->SettlePending = [this] {
        return !data_ || settlePendingRecords({&data_->LogTable, &data_->CatTable});
    };
}

void MainForm::setDataModule(DataMod& data)
{
    data_ = &data;
    data.setNotifier(this);
    data.addHistoryObserver([self = QPointer<MainForm>(this)] {
        if (self)
            self->UpdateUndoActions();
    });
    installPasswordPrompt();
    UpdateUndoActions();
}

void MainForm::installPasswordPrompt()
{
    data_->setPasswordPrompt([this](std::string& password) {
        passwordAsked_ = true;
        const QString prompt =
            passwordAttempt_ <= 1
                ? QStringLiteral("Εισαγωγή κωδικού:")
                : QStringLiteral("Ο κωδικός ήταν λάθος. Εισαγωγή κωδικού (προσπάθεια %1 από %2):")
                      .arg(passwordAttempt_)
                      .arg(kPasswordAttempts);
        return DialogService::instance().askPassword(
            password, {kPasswordHelpContext, prompt, QStringLiteral("Κωδικός")});
    });
}

void MainForm::openAskingAgainForThePassword(const std::string& file)
{
    struct FirstAttemptAgain final
    {
        int& attempt;
        ~FirstAttemptAgain() { attempt = 1; }
    } const reset{passwordAttempt_};
    for (passwordAttempt_ = 1;; ++passwordAttempt_) {
        passwordAsked_ = false;
        try {
            data_->OpenDocument(file);
            return;
        } catch (const SilentAbort&) {
            throw;
        } catch (const EmptyFileError&) {
            throw;
        } catch (const NewerFormatError&) {
            throw;
        } catch (const FileSystemError&) {
            throw;
        } catch (const UnsupportedProtectionError&) {
            throw;
        } catch (const std::exception&) {
            // A wrong password, or under the old form a file that reads as damaged with
            // it: the user may simply have mistyped.
            if (!passwordAsked_ || passwordAttempt_ >= kPasswordAttempts)
                throw;
        }
    }
}

void MainForm::markModified()
{
    FMH->setModified(true);
    safety_->changed();
}

void MainForm::setWindowFactory(DocumentWindow window, WindowFactory factory)
{
    factories_[static_cast<size_t>(window)] = std::move(factory);
}

QWidget* MainForm::documentWindow(DocumentWindow window) const
{
    return windows_[static_cast<size_t>(window)];
}

void MainForm::sendDataModified()
{
    QEvent event(kDataModifiedEvent);
    QCoreApplication::sendEvent(this, &event);
}

void MainForm::postBalanceChanged()
{
    QCoreApplication::postEvent(this, new QEvent(kBalanceChangedEvent));
}

bool MainForm::event(QEvent* event)
{
    if (event->type() == kBalanceChangedEvent) {
        if (data_)
            ShowBalance(data_->Balance);
        return true;
    }
    if (event->type() == kDataModifiedEvent) {
        markModified();
        UpdateDueCount();
        return true;
    }
    return QMainWindow::event(event);
}

void MainForm::ShowBalance(long double balance)
{
    QString text = toQString(formatAmount(balance, settings_));
    const int width = LCD->noOfChars();
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u' '));
    LCD->setColor(kHighlightColour);
    LCD->setPixelOff(kHighlightPixelOff);
    LCD->setLines({text});
    // Read with its thousands grouped, as the find's totals line writes amounts.
    LCD->setAccessibleName(QStringLiteral("Υπόλοιπο %1 €")
                               .arg(QString::fromStdString(find::groupedAmount(
                                   std::llround(balance * 100.0L), settings_))));
    LCD->update();
    // A running highlight is not extended: it ends 6 s after the first change.
    if (!Timer.isActive())
        Timer.start();
}

void MainForm::TimerTimer()
{
    LCD->setColor(kDisplayColour);
    LCD->setPixelOff(kDisplayPixelOff);
    LCD->update();
    Timer.stop();
}

void MainForm::EnableAllActions()
{
    for (QAction* action : ActionList)
        action->setEnabled(true);
    Budget->setEnabled(true);
    BalanceCourse->setEnabled(true);
    ChangeHistory->setEnabled(true);
    UpdateUndoActions();
    ScheduledMovements->setEnabled(true);
    DueMovements->setEnabled(true);
}

void MainForm::ReleaseAnalysisWindows()
{
    for (const DocumentWindow window : {DocumentWindow::Diaxronika, DocumentWindow::Sigrisis,
                                        DocumentWindow::Budget, DocumentWindow::BalanceCourse}) {
        QPointer<QWidget>& form = windows_[static_cast<size_t>(window)];
        if (form) {
            // Later: the window may be the one whose event is running now.
            form->deleteLater();
            form = nullptr;
        }
    }
}

bool MainForm::FMHNew(const QString& /*Filename*/)
{
    try {
        ReleaseAnalysisWindows();
        EnableAllActions();
        if (!data_)
            return false;
        data_->NewDocument();
        safety_->untitled(FMH->DefaultFileName);
        FMH->setReadOnly(false);
        readOnly_ = false;
        ShowBalance(0);
        UpdateDueCount();
        scheduleMidnight();
        return true;
    } catch (const std::exception& error) {
        // The open document stays; a New that does nothing must say why.
        DialogService::instance().showError(
            kProblem, QStringLiteral("Δεν δημιουργήθηκε νέο έγγραφο.\n%1").arg(reason(error)));
        return false;
    } catch (...) {
        return false;
    }
}

bool MainForm::FMHOpen(const QString& Filename)
{
    // Asked before anything changes: a cancel leaves everything as it was.
    const BookAccess access = safety_->prepareOpen(Filename);
    if (access == BookAccess::Cancelled)
        return false;
    try {
        ReleaseAnalysisWindows();
        if (!data_)
            return false;
        openAskingAgainForThePassword(fileNameBytes(Filename));
        EnableAllActions();
        safety_->opened(Filename, access, data_->fileFingerprint());
        FMH->setReadOnly(access == BookAccess::ReadOnly);
        readOnly_ = access == BookAccess::ReadOnly;
        // After the open has finished: the file menu handler clears the modified flag
        // once this returns, and the posting must leave the book modified.
        QMetaObject::invokeMethod(
            this,
            [this] {
                PostAutomaticSchedules();
                UpdateDueCount();
            },
            Qt::QueuedConnection);
        UpdateDueCount();
        scheduleMidnight();
        return true;
    } catch (const SilentAbort&) {
        safety_->openFailed();
        return false; // a cancelled password prompt
    } catch (const EmptyFileError&) {
        safety_->openFailed();
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο %1 είναι κενό.").arg(Filename));
        return false;
    } catch (const NewerFormatError&) {
        safety_->openFailed();
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο %1 γράφτηκε από νεότερη έκδοση του προγράμματος "
                                     "και δεν ανοίγει με αυτήν.")
                          .arg(Filename));
        return false;
    } catch (const FileSystemError& error) {
        safety_->openFailed();
        // The previous document stays open; say why this one did not.
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο %1 δεν άνοιξε.\n%2").arg(Filename, reason(error)));
        return false;
    } catch (const AuthenticationError&) {
        safety_->openFailed();
        DialogService::instance().showError(
            kProblem,
            QStringLiteral("Ο κωδικός είναι λάθος ή το αρχείο %1 έχει αλλοιωθεί.").arg(Filename));
        return false;
    } catch (const LegacyPasswordError&) {
        safety_->openFailed();
        DialogService::instance().showError(kProblem, legacyPasswordText(Filename));
        return false;
    } catch (const UnsupportedProtectionError&) {
        safety_->openFailed();
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο %1 είναι προστατευμένο με τρόπο που αυτό το "
                                     "πρόγραμμα δεν γνωρίζει· ίσως το έγραψε νεότερη έκδοση.")
                          .arg(Filename));
        return false;
    } catch (const std::exception&) {
        safety_->openFailed();
        // The reader's own words would tell the user nothing; under a password of the old
        // form, a wrong one reads exactly like a damaged file.
        const QString text = passwordAsked_ ? QStringLiteral("Ο κωδικός είναι λάθος ή το αρχείο %1 "
                                                             "είναι κατεστραμμένο.")
                                            : QStringLiteral("Το αρχείο %1 είναι κατεστραμμένο.");
        DialogService::instance().showError(kProblem, text.arg(Filename));
        return false;
    } catch (...) {
        safety_->openFailed();
        return false;
    }
}

bool MainForm::FMHSave(const QString& Filename)
{
    if (!data_)
        return false;
    // Asked before anything is written: the answer decides the form of this very save.
    if (data_->protectionForm() == ProtectionForm::Legacy && upgrade_->offer(Filename))
        setDocumentPassword(data_->DocumentPassword, ProtectionForm::Modern, PasswordStep::None);
    if (!safety_->prepareSave(Filename))
        return false;
    try {
        data_->SaveDocument(fileNameBytes(Filename));
        safety_->saved(Filename, Filename, data_->fileFingerprint());
        FMH->setReadOnly(false);
        return true;
    } catch (const std::exception& error) {
        safety_->saveFailed();
        // Never silent: the changes are still only in memory.
        DialogService::instance().showError(
            kProblem,
            QStringLiteral("Το αρχείο %1 δεν αποθηκεύτηκε.\n%2").arg(Filename, reason(error)));
        return false;
    } catch (...) {
        safety_->saveFailed();
        return false;
    }
}

void MainForm::FMHNewFormCaption(const QString& FileName)
{
    // A book is open from now on: the document windows take the client area.
    startPage_->hide();
    const std::string name = FileNameWithoutExt(fileNameBytes(FileName));
    const bool readOnly = FMH->ReadOnly();
    setWindowTitle(kTitle + QStringLiteral(" - ") + QFile::decodeName(name.c_str()) +
                   (readOnly ? QStringLiteral(" (μόνο ανάγνωση)") : QString()));
    // Only Save As writes a book opened for reading: to another file, under its lock.
    Save->setEnabled(!readOnly);
    UpdateUndoActions();
}

void MainForm::NewExecute()
{
    FMH->NewFile();
}

void MainForm::OpenExecute()
{
    FMH->OpenFile();
}

void MainForm::SaveExecute()
{
    FMH->SaveFile();
}

void MainForm::SaveAsExecute()
{
    FMH->SaveFileAs();
}

QWidget* MainForm::createdDocumentWindow(DocumentWindow window)
{
    const auto index = static_cast<size_t>(window);
    QPointer<QWidget>& form = windows_[index];
    if (!form && factories_[index]) {
        form = factories_[index](clientArea_);
        if (form && !form->isWindow())
            form->setGeometry(clientArea_->rect());
    }
    return form;
}

QWidget* MainForm::showDocumentWindow(DocumentWindow window)
{
    QWidget* const form = createdDocumentWindow(window);
    if (!form)
        return nullptr;
    if (auto* child = qobject_cast<ChildForm*>(form)) {
        child->showChild();
    } else {
        form->show();
        form->raise();
        form->activateWindow();
    }
    return form;
}

void MainForm::KinisisExecute()
{
    showDocumentWindow(DocumentWindow::Kinisi);
}

void MainForm::PinakasExecute()
{
    showDocumentWindow(DocumentWindow::Pinakas);
}

void MainForm::CategoriesExecute()
{
    showDocumentWindow(DocumentWindow::Categories);
}

void MainForm::SigrisisExecute()
{
    showDocumentWindow(DocumentWindow::Sigrisis);
}

void MainForm::DiaxronikaExecute()
{
    showDocumentWindow(DocumentWindow::Diaxronika);
}

void MainForm::BudgetExecute()
{
    showDocumentWindow(DocumentWindow::Budget);
}

void MainForm::BalanceCourseExecute()
{
    showDocumentWindow(DocumentWindow::BalanceCourse);
}

void MainForm::FindExecute()
{
    PinakasExecute();
    if (QWidget* table = documentWindow(DocumentWindow::Pinakas); table && findCommand_)
        findCommand_(*table);
}

void MainForm::NewKinisiExecute()
{
    KinisisExecute();
    if (QWidget* entry = documentWindow(DocumentWindow::Kinisi); entry && newMovement_)
        newMovement_(*entry);
}

void MainForm::ImportMovementsExecute()
{
    // The window shows itself once a file has been chosen and read.
    if (QWidget* form = createdDocumentWindow(DocumentWindow::Import); form && importCommand_)
        importCommand_(*form);
}

void MainForm::UpdateUndoActions()
{
    const bool changeable = data_ && ChangeHistory->isEnabled() && !FMH->ReadOnly();
    const auto name = [](const QString& verb, const HistoryStep* step) {
        // An '&' of a name would read as a mnemonic.
        return step ? verb + QStringLiteral(": ") +
                          QString::fromStdString(step->description)
                              .replace(u'&', QStringLiteral("&&"))
                    : verb;
    };
    const bool undo = changeable && data_->History.canUndo();
    const bool redo = changeable && data_->History.canRedo();
    UndoAction->setText(
        name(QStringLiteral("&Αναίρεση"), undo ? &data_->History.undoStep() : nullptr));
    RedoAction->setText(
        name(QStringLiteral("Επανά&ληψη"), redo ? &data_->History.redoStep() : nullptr));
    UndoAction->setEnabled(undo);
    RedoAction->setEnabled(redo);
}

void MainForm::ShowStatus(const QString& message)
{
    statusBar()->showMessage(message);
}

void MainForm::replayStep(bool undo)
{
    if (!data_ || FMH->ReadOnly())
        return;
    try {
        const auto replayed = undo ? data_->Undo() : data_->Redo();
        if (replayed) {
            ShowStatus((undo ? QStringLiteral("Αναιρέθηκε: ") : QStringLiteral("Επαναλήφθηκε: ")) +
                       QString::fromStdString(replayed->description));
            if (!replayed->note.empty())
                DialogService::instance().showInformation(
                    QString(), QString::fromStdString(replayed->description) +
                                   QStringLiteral("\n") + QString::fromStdString(replayed->note));
        }
    } catch (const std::exception& error) {
        DialogService::instance().showError(
            kProblem, (undo ? QStringLiteral("Η αλλαγή δεν αναιρέθηκε.\n%1")
                            : QStringLiteral("Η αλλαγή δεν επαναλήφθηκε.\n%1"))
                          .arg(reason(error)));
    }
    UpdateUndoActions();
}

void MainForm::UndoActionExecute()
{
    replayStep(true);
}

void MainForm::RedoActionExecute()
{
    replayStep(false);
}

void MainForm::ChangeHistoryExecute()
{
    showDocumentWindow(DocumentWindow::History);
}

bool MainForm::undoKeysForHistory() const
{
    if (!data_ || QApplication::activeModalWidget())
        return false;
    // A movement or category being typed: the keys belong to its fields.
    if (data_->LogTable.state() != DataSetState::Browse ||
        data_->CatTable.state() != DataSetState::Browse)
        return false;
    if (const auto* edit = qobject_cast<const QLineEdit*>(QApplication::focusWidget()))
        return !edit->isUndoAvailable() && !edit->isRedoAvailable();
    return true;
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A text field claims Ctrl+Z and Ctrl+Y for itself even when it has nothing to undo;
    // while nothing is being edited they are the history's.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        const bool historyKey =
            UndoAction->shortcuts().contains(pressed) || RedoAction->shortcuts().contains(pressed);
        if (historyKey) {
            // Not accepted: the shortcut goes to the history. Accepted: the key goes to the
            // focused control as it is, without the history hearing of it.
            if (undoKeysForHistory())
                event->ignore();
            else
                event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::setShowCommand(DocumentWindow window, WindowCommand command)
{
    showCommands_[static_cast<size_t>(window)] = std::move(command);
}

void MainForm::ScheduledMovementsExecute()
{
    if (QWidget* form = showDocumentWindow(DocumentWindow::Schedules)) {
        if (const WindowCommand& refresh =
                showCommands_[static_cast<size_t>(DocumentWindow::Schedules)])
            refresh(*form);
    }
}

void MainForm::DueMovementsExecute()
{
    if (QWidget* form = showDocumentWindow(DocumentWindow::DueList)) {
        if (const WindowCommand& refresh =
                showCommands_[static_cast<size_t>(DocumentWindow::DueList)])
            refresh(*form);
    }
}

void MainForm::UpdateDueCount()
{
    const auto count =
        data_ ? static_cast<int>(dueOccurrences(data_->Schedules, today_()).size()) : 0;
    DueMovements->setText(count == 1 ? QStringLiteral("1 εκκρε&μής")
                                     : QStringLiteral("%1 εκκρε&μείς").arg(count));
    DueMovements->setStatusTip(DueMovements->toolTip());
    QFont font = btnDue->font();
    font.setBold(count > 0);
    btnDue->setFont(font);
    // The menu bar sizes its corner widget only when it lays itself out: set again, the
    // button gets room for a longer or bolder count instead of being cut at the edge.
    menuBar()->setCornerWidget(btnDue, Qt::TopRightCorner);
}

void MainForm::PostAutomaticSchedules()
{
    if (!data_ || readOnly_ || data_->Schedules.empty())
        return;
    try {
        const std::vector<Posting> posted = PostAutomaticOccurrences(*data_, today_());
        if (posted.empty())
            return;
        QStringList items;
        for (const Posting& posting : posted) {
            items << QStringLiteral("%1 %2").arg(toQString(data_->Schedules[posting.schedule].name),
                                                 toQString(formatDate(posting.date, settings_)));
        }
        const QString what = posted.size() == 1
                                 ? QStringLiteral("Καταχωρήθηκε 1 προγραμματισμένη κίνηση: ")
                                 : QStringLiteral("Καταχωρήθηκαν %1 προγραμματισμένες κινήσεις: ")
                                       .arg(posted.size());
        statusBar()->showMessage(what + items.join(QStringLiteral(", ")));
    } catch (const std::exception& error) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Οι προγραμματισμένες κινήσεις δεν καταχωρήθηκαν.\n%1")
                          .arg(reason(error)));
    }
}

void MainForm::scheduleMidnight()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next(now.date().addDays(1), QTime(0, 0, 5));
    midnight_.start(static_cast<int>(std::min<qint64>(now.msecsTo(next), 24LL * 3600 * 1000)));
}

void MainForm::PasswordExecute()
{
    if (data_) {
        std::string password = data_->DocumentPassword;
        bool compatible = data_->protectionForm() == ProtectionForm::Legacy;
        const bool confirmed = DialogService::instance().changePassword(
            password,
            {3, kPasswordHelpContext, QStringLiteral("Εισαγωγή κωδικού:"),
             QStringLiteral("Επαναεισαγωγή κωδικού:"), QStringLiteral("Κωδικός"),
             QStringLiteral("Οι κωδικοί δεν ταυτίζονται. Ξαναδοκιμάστε."),
             QStringLiteral("Ο κωδικός χρειάζεται τουλάχιστον %d χαρακτήρες"), &compatible});
        const ProtectionForm form = password.empty() ? ProtectionForm::Plain
                                    : compatible     ? ProtectionForm::Legacy
                                                     : ProtectionForm::Modern;
        // The same password in the same form keeps its key (and its salt).
        if (confirmed && (password != data_->DocumentPassword || form != data_->protectionForm()))
            setDocumentPassword(password, form, PasswordStep::Record);
    }
    // Whatever the answer, as the document may now be saved with another key.
    markModified();
}

bool MainForm::setDocumentPassword(const std::string& password, ProtectionForm form,
                                   PasswordStep step)
{
    try {
        // Deriving the modern key takes a moment, once.
        const WaitCursor waiting;
        if (step == PasswordStep::Record)
            data_->ChangePassword(password, form);
        else
            data_->setPassword(password, form);
        return true;
    } catch (const LegacyPasswordError&) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Ο κωδικός δεν άλλαξε: έχει χαρακτήρες που η παλιά μορφή "
                                     "προστασίας (συμβατή με παλαιότερα προγράμματα) δεν "
                                     "δέχεται."));
        return false;
    } catch (const std::exception& error) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Ο κωδικός δεν άλλαξε.\n%1").arg(reason(error)));
        return false;
    }
}

void MainForm::AboutExecute()
{
    if (!aboutForm_)
        aboutForm_ = new AboutForm(this);
    aboutForm_->exec();
}

void MainForm::HelpExecute()
{
    help::showTopic(help::kContents);
}

void MainForm::PrintActionExecute()
{
    DialogService::instance().showInformation(
        QString(), QStringLiteral("Για να εκτυπώσετε με προεσκόπιση, πατήστε δεξί κλικ επάνω\r\n"
                                  "σε οποιοδήποτε γράφημα ή πίνακα του προγράμματος."));
}

void MainForm::EuroComputerExecute()
{
    if (euroForm_)
        euroForm_->setVisible(!euroForm_->isVisible());
}

void MainForm::ExitExecute()
{
    // Through the close request, so that unsaved changes are asked about here too.
    close();
}

void MainForm::setVisible(bool visible)
{
    if (visible && !placementRestored_) {
        placementRestored_ = true;
        if (!Placement.restore(*this)) {
            // The designed size, unless the screen is smaller (a large scale factor).
            if (const QScreen* const where = screen()) {
                const QSize room = where->availableGeometry().size() - QSize(16, 48);
                resize(size().boundedTo(room).expandedTo(minimumSize()));
            }
            CentreOnScreen(*this);
        }
    }
    // The file menu handler's start-up runs on the show event, after the placement.
    QMainWindow::setVisible(visible);
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    arrangeToolbars();
}

void MainForm::arrangeToolbars()
{
    if (!MainToolbar || !DisplayWindow)
        return;
    const int needed = MainToolbar->sizeHint().width() + DisplayWindow->sizeHint().width();
    const bool ownRow = toolBarBreak(DisplayWindow);
    const bool fits = width() >= needed;
    if (fits && ownRow)
        removeToolBarBreak(DisplayWindow);
    else if (!fits && !ownRow)
        insertToolBarBreak(DisplayWindow);
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // The file menu handler has already allowed the close: the changes are saved or
    // dropped, so their recovery copy goes.
    safety_->closed();
    Placement.save(*this);
    if (euroForm_)
        euroForm_->storeSettings();
    event->accept();
}

bool MainForm::openAsCopy(const QString& path, const std::string& password, const QString& problem)
{
    if (!data_)
        return false;
    ReleaseAnalysisWindows();
    // A copy of the open book is tried with its password first, then asked for one.
    if (!password.empty() &&
        readableMovementCount(fileNameBytes(path), password, data_->documentKey())) {
        data_->setPasswordPrompt([password](std::string& typed) {
            typed = password;
            return true;
        });
    }
    try {
        data_->OpenDocument(fileNameBytes(path));
        installPasswordPrompt();
    } catch (const SilentAbort&) {
        installPasswordPrompt();
        return false;
    } catch (const std::exception& error) {
        installPasswordPrompt();
        DialogService::instance().showError(kProblem, problem.arg(path, reason(error)));
        return false;
    }
    EnableAllActions();
    return true;
}

void MainForm::RestoreBackupExecute()
{
    const QString book = safety_->book();
    const BackupFolder folder(fileNameBytes(safety_->backupFolder()));
    const std::vector<Backup> backups =
        book.isEmpty() ? std::vector<Backup>() : folder.list(fileNameBytes(book));
    if (backups.empty()) {
        DialogService::instance().showInformation(
            QStringLiteral("Ταμίσκες"),
            book.isEmpty()
                ? QStringLiteral("Τα αντίγραφα ασφαλείας είναι ενός αρχείου που έχει ανοιχτεί "
                                 "ή αποθηκευτεί· ανοίξτε πρώτα το αρχείο.")
                : QStringLiteral("Δεν υπάρχουν αντίγραφα ασφαλείας του αρχείου %1.").arg(book));
        return;
    }
    const std::string password = data_ ? data_->DocumentPassword : std::string();
    // The open book's key opens its backups under the same salt without a new derivation.
    const std::shared_ptr<const BookKey> key = data_ ? data_->documentKey() : nullptr;
    ChoiceRequest request;
    request.caption = QStringLiteral("Επαναφορά αντιγράφου");
    request.prompt = QStringLiteral("Αντίγραφα ασφαλείας του %1, το νεότερο πρώτο:").arg(book);
    request.headers = {QStringLiteral("Ημερομηνία"), QStringLiteral("Μέγεθος"),
                       QStringLiteral("Κινήσεις")};
    const QLocale locale;
    for (const Backup& backup : backups) {
        const QDateTime when(QDate(backup.when.year, backup.when.month, backup.when.day),
                             QTime(backup.when.hour, backup.when.minute, backup.when.second));
        const auto movements = readableMovementCount(backup.path, password, key);
        request.rows.append({when.toString(QStringLiteral("d/M/yyyy HH:mm:ss")),
                             locale.formattedDataSize(static_cast<qint64>(backup.size)),
                             movements ? locale.toString(*movements) : QStringLiteral("–")});
    }
    const auto chosen = DialogService::instance().chooseRow(request);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(backups.size()))
        return;
    if (!FMH->AskSaveChanges())
        return;
    const Backup& backup = backups[static_cast<size_t>(*chosen)];
    if (!openAsCopy(QFile::decodeName(backup.path.c_str()), password,
                    QStringLiteral("Το αντίγραφο ασφαλείας %1 δεν άνοιξε.\n%2")))
        return;
    // Beside the book, under a name of its own: the user decides where it goes.
    const QFileInfo info(book);
    const QString name = info.dir().filePath(QStringLiteral("%1 (αντίγραφο %2-%3-%4).tmk")
                                                 .arg(info.completeBaseName())
                                                 .arg(backup.when.year, 4, 10, QChar(u'0'))
                                                 .arg(backup.when.month, 2, 10, QChar(u'0'))
                                                 .arg(backup.when.day, 2, 10, QChar(u'0')));
    safety_->untitled(name);
    FMH->setReadOnly(false);
    FMH->AdoptUntitled(name);
    safety_->changed();
}

bool MainForm::openRecovered(RecoveryCopy& copy, const QString& name)
{
    if (!FMH->AskSaveChanges())
        return false;
    if (!openAsCopy(copy.documentPath, std::string(),
                    QStringLiteral("Το αντίγραφο ανάκτησης %1 δεν άνοιξε.\n%2")))
        return false;
    safety_->recovered(copy, name);
    FMH->setReadOnly(false);
    FMH->AdoptUntitled(name);
    return true;
}

void MainForm::OfferRecovery()
{
    if (!data_)
        return;
    const QString folder = safety_->recovery().folder();
    std::vector<RecoveryCopy> copies = pendingRecoveryCopies(folder);
    bool opened = false;
    for (RecoveryCopy& copy : copies) {
        // One document at a time: the others wait for the next start.
        if (opened)
            break;
        const QString name = recoveredName(copy, FMH->DefaultFileName);
        MessageRequest question;
        question.caption = QStringLiteral("Ανάκτηση");
        question.text = recoveryQuestion(copy, name);
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Open | QMessageBox::Ignore | QMessageBox::Discard;
        question.defaultButton = QMessageBox::Open;
        question.escapeButton = QMessageBox::Ignore;
        question.buttonTexts = {{QMessageBox::Open, QStringLiteral("Άνοιγμα")},
                                {QMessageBox::Ignore, QStringLiteral("Αργότερα")},
                                {QMessageBox::Discard, QStringLiteral("Διαγραφή")}};
        switch (DialogService::instance().message(question)) {
        case QMessageBox::Open:
            opened = openRecovered(copy, name);
            break;
        case QMessageBox::Discard:
            removeRecoveryCopy(folder, copy.id);
            break;
        default:
            break;
        }
        // Released unless the open document took it over.
        copy.lock.reset();
    }
}

} // namespace tamisko
