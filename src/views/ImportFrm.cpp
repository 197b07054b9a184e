#include "views/ImportFrm.h"

#include "data/DataMdl.h"
#include "data/import/ImportPlan.h"
#include "platform/Contrast.h"
#include "platform/DesignMetrics.h"
#include "platform/DialogService.h"
#include "platform/FollowPalette.h"
#include "platform/NamedComboBoxes.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"
#include "views/ImportPreviewModel.h"

#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace tamisko {
namespace {

using namespace tamisko::import;
using ColumnRole = ImportForm::ColumnRole;

const QString kProblem = QStringLiteral("Πρόβλημα");
constexpr int kMaxListedCategories = 15;

const std::pair<ColumnRole, const char16_t*> kRoleNames[] = {
    {ColumnRole::None, u"—"},
    {ColumnRole::Date, u"Ημερομηνία"},
    {ColumnRole::Description, u"Περιγραφή"},
    {ColumnRole::Amount, u"Ποσό"},
    {ColumnRole::Debit, u"Χρέωση"},
    {ColumnRole::Credit, u"Πίστωση"},
    {ColumnRole::Sign, u"Χρέωση/Πίστωση"},
    {ColumnRole::Category, u"Κατηγορία"},
    {ColumnRole::Counterpart, u"Αντισυμβαλλόμενος"},
};

// The file's bytes, straight into the string the readers take (through a QByteArray the
// file would be held twice while it is copied); nothing when it cannot be read.
std::optional<std::string> readContent(const QString& fileName, bool* sequential = nullptr)
{
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (sequential)
        *sequential = input.isSequential();
    if (input.isSequential())
        return input.readAll().toStdString();
    std::string content(static_cast<size_t>(input.size()), '\0');
    const qint64 read = input.read(content.data(), input.size());
    if (read < 0)
        return std::nullopt;
    content.resize(static_cast<size_t>(read));
    return content;
}

int* columnOf(ColumnMapping& mapping, ColumnRole role)
{
    switch (role) {
    case ColumnRole::Date:
        return &mapping.date;
    case ColumnRole::Description:
        return &mapping.description;
    case ColumnRole::Amount:
        return &mapping.amount;
    case ColumnRole::Debit:
        return &mapping.debit;
    case ColumnRole::Credit:
        return &mapping.credit;
    case ColumnRole::Sign:
        return &mapping.sign;
    case ColumnRole::Category:
        return &mapping.category;
    case ColumnRole::Counterpart:
        return &mapping.counterpart;
    case ColumnRole::None:
        break;
    }
    return nullptr;
}

ColumnRole roleOf(ColumnMapping mapping, int column)
{
    for (const auto& [role, name] : kRoleNames) {
        if (const int* at = columnOf(mapping, role); at && *at == column)
            return role;
    }
    return ColumnRole::None;
}

// The mapping with `column` holding `role`: a role sits in one column only, and one
// signed amount excludes separate debit and credit.
ColumnMapping withRole(ColumnMapping mapping, int column, ColumnRole role)
{
    for (const auto& [other, name] : kRoleNames) {
        if (int* at = columnOf(mapping, other); at && *at == column)
            *at = -1;
    }
    if (int* at = columnOf(mapping, role))
        *at = column;
    // A payer column found in the file gives way to the user's choice of counterpart.
    if (mapping.payer == column || role == ColumnRole::Counterpart)
        mapping.payer = -1;
    if (mapping.fee == column)
        mapping.fee = -1;
    if (role == ColumnRole::Amount)
        mapping.debit = mapping.credit = -1;
    if (role == ColumnRole::Debit || role == ColumnRole::Credit)
        mapping.amount = -1;
    return mapping;
}

DateOrder regionalDateOrder(const RegionalSettings& settings)
{
    for (const char c : settings.shortDateFormat) {
        if (c == 'd')
            return DateOrder::DayMonthYear;
        if (c == 'M')
            return DateOrder::MonthDayYear;
        if (c == 'y')
            return DateOrder::YearMonthDay;
    }
    return DateOrder::DayMonthYear;
}

QString encodingTitle(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Cp1253:
        return QStringLiteral("Windows-1253 (ελληνικά)");
    case Encoding::Iso8859_7:
        return QStringLiteral("ISO-8859-7 (ελληνικά)");
    case Encoding::Cp1252:
        return QStringLiteral("Windows-1252 (δυτικοευρωπαϊκά)");
    case Encoding::Latin1:
        return QStringLiteral("ISO-8859-1 (δυτικοευρωπαϊκά)");
    case Encoding::Auto:
        break;
    }
    return {};
}

void selectData(QComboBox* chooser, int value)
{
    const QSignalBlocker quiet(chooser);
    chooser->setCurrentIndex(chooser->findData(value));
}

QString lineList(const std::vector<std::string>& names)
{
    QString text;
    const int shown = std::min<int>(static_cast<int>(names.size()), kMaxListedCategories);
    for (int i = 0; i < shown; ++i)
        text += QStringLiteral("    ") + toQString(names[static_cast<size_t>(i)]) + u'\n';
    if (static_cast<int>(names.size()) > shown)
        text += QStringLiteral("    και %1 ακόμη\n").arg(static_cast<int>(names.size()) - shown);
    return text;
}

// The category cell's editor: the book's categories to pick from, or a new name.
class CategoryDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setNames(QStringList names) { names_ = std::move(names); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* editor = new QComboBox(parent);
        editor->setEditable(true);
        editor->setInsertPolicy(QComboBox::NoInsert);
        editor->addItems(names_);
        editor->lineEdit()->setMaxLength(30);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList names_;
};

// A busy cursor while a step runs.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// The progress bar of one step: it shows only once the step has taken longer than a
// moment, and the window is repainted now and then (without user input) meanwhile.
class ImportForm::StepProgress
{
public:
    StepProgress(QProgressBar& bar, int delay) : bar_(bar), delay_(delay) { clock_.start(); }
    ~StepProgress() { bar_.hide(); }
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    Progress callback()
    {
        return [this](size_t done, size_t total) {
            report(done, total);
        };
    }

private:
    static constexpr int kSteps = 1000;
    static constexpr int kRepaintMilliseconds = 50;

    void report(size_t done, size_t total)
    {
        if (clock_.elapsed() < delay_)
            return;
        if (bar_.isHidden()) {
            bar_.setRange(0, kSteps);
            bar_.show();
        }
        bar_.setValue(total == 0 ? 0 : static_cast<int>(std::min(done, total) * kSteps / total));
        if (!painted_.isValid() || painted_.elapsed() >= kRepaintMilliseconds) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            painted_.start();
        }
    }

    QProgressBar& bar_;
    int delay_;
    QElapsedTimer clock_;
    QElapsedTimer painted_;
};

// While a read runs on its worker: the program goes on painting, but user input reaches
// only the Cancel button (Esc presses it), as under a modal progress dialog; the window's
// other controls are disabled meanwhile.
class ImportForm::ReadingLock final : public QObject
{
public:
    ReadingLock(ImportForm& form, Cancellation& cancellation)
        : form_(&form), cancellation_(cancellation)
    {
        form.reading_ = &cancellation;
        for (QWidget* control :
             {static_cast<QWidget*>(form.Pages), static_cast<QWidget*>(form.btnBack),
              static_cast<QWidget*>(form.btnNext), static_cast<QWidget*>(form.btnOK)}) {
            if (control->isEnabled())
                enabled_.push_back(control);
            control->setEnabled(false);
        }
        form.btnCancel->setEnabled(true);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        qApp->installEventFilter(this);
    }
    ~ReadingLock() override
    {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
        if (!form_) // closed by the program meanwhile
            return;
        for (const QPointer<QWidget>& control : enabled_)
            control->setEnabled(true);
        form_->ProgressBar->hide();
        form_->reading_ = nullptr;
    }
    ReadingLock(const ReadingLock&) = delete;
    ReadingLock& operator=(const ReadingLock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // no menu command's key takes effect
            return true;
        case QEvent::Shortcut:
            return true;
        case QEvent::Close:
            // A window the user closes now could take the read's window with it.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                cancellation_.cancel();
            return watched->isWidgetType();
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return watched->isWidgetType(); // widgets get none; the window passes them on
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return watched->isWidgetType() && (!form_ || watched != form_->btnCancel);
        default:
            return false;
        }
    }

private:
    QPointer<ImportForm> form_;
    Cancellation& cancellation_;
    std::vector<QPointer<QWidget>> enabled_;
};

ImportForm::ImportForm(DataMod& data, const RegionalSettings& settings, QWidget* parent)
    : ImportForm(data, settings, parent, nullptr)
{
    resize(792, 355);
}

ImportForm::ImportForm(DataMod& data, const RegionalSettings& settings, QWidget* parent,
                       QWidget* clientArea)
    : ChildForm(parent, clientArea), lblTitle(new QLabel(this)), Pages(new QStackedWidget(this)),
      MappingPage(new QWidget(Pages)), cmbEncoding(new QComboBox(MappingPage)),
      cmbSeparator(new QComboBox(MappingPage)), cmbDateOrder(new QComboBox(MappingPage)),
      cmbDecimal(new QComboBox(MappingPage)), lblLayout(new QLabel(MappingPage)),
      SampleGrid(new QTableWidget(MappingPage)), lblProblem(new QLabel(MappingPage)),
      PreviewPage(new QWidget(Pages)), lblNotices(new QLabel(PreviewPage)),
      PreviewGrid(new QTableView(PreviewPage)),
      PreviewModel(new ImportPreviewModel(settings, this)), lblCounts(new QLabel(this)),
      ProgressBar(new QProgressBar(this)), btnBack(new QPushButton(QStringLiteral("< Πίσω"), this)),
      btnNext(new QPushButton(QStringLiteral("Επόμενο >"), this)),
      btnOK(new QPushButton(QStringLiteral("Εισαγωγή"), this)),
      btnCancel(new QPushButton(QStringLiteral("Άκυρο"), this)), data_(data), settings_(settings),
      memory_(GetIniFileName())
{
    setUp();
}

ImportForm::~ImportForm()
{
    if (reading_)
        reading_->cancel();
}

void ImportForm::setUp()
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Εισαγωγή κινήσεων"));
    // The setting boxes are read by their labels, the column choosers by their columns.
    enableNamedComboBoxes();
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setTextFormat(Qt::PlainText);

    for (const Encoding encoding : {Encoding::Utf8, Encoding::Cp1253, Encoding::Iso8859_7,
                                    Encoding::Cp1252, Encoding::Latin1}) {
        cmbEncoding->addItem(encodingTitle(encoding), static_cast<int>(encoding));
    }
    cmbSeparator->addItem(QStringLiteral("; (ερωτηματικό)"), int(';'));
    cmbSeparator->addItem(QStringLiteral(", (κόμμα)"), int(','));
    cmbSeparator->addItem(QStringLiteral("Tab (στηλοθέτης)"), int('\t'));
    cmbSeparator->addItem(QStringLiteral("| (κάθετος)"), int('|'));
    cmbDateOrder->addItem(QStringLiteral("ημέρα/μήνας/έτος"),
                          static_cast<int>(DateOrder::DayMonthYear));
    cmbDateOrder->addItem(QStringLiteral("μήνας/ημέρα/έτος"),
                          static_cast<int>(DateOrder::MonthDayYear));
    cmbDateOrder->addItem(QStringLiteral("έτος-μήνας-ημέρα"),
                          static_cast<int>(DateOrder::YearMonthDay));
    cmbDecimal->addItem(QStringLiteral("κόμμα (1.234,56)"), int(','));
    cmbDecimal->addItem(QStringLiteral("τελεία (1,234.56)"), int('.'));
    for (QComboBox* chooser : {cmbEncoding, cmbSeparator, cmbDateOrder, cmbDecimal}) {
        connect(chooser, &QComboBox::activated, this, [this, chooser] { settingChosen(chooser); });
    }

    auto* settingsGrid = new QGridLayout;
    const auto addSetting = [&](int row, int column, const QString& caption, QComboBox* chooser) {
        auto* label = new QLabel(caption, MappingPage);
        label->setBuddy(chooser);
        settingsGrid->addWidget(label, row, column * 2);
        settingsGrid->addWidget(chooser, row, column * 2 + 1);
    };
    addSetting(0, 0, QStringLiteral("&Κωδικοποίηση:"), cmbEncoding);
    addSetting(0, 1, QStringLiteral("Δια&χωριστικό:"), cmbSeparator);
    addSetting(1, 0, QStringLiteral("&Σειρά ημερομηνίας:"), cmbDateOrder);
    addSetting(1, 1, QStringLiteral("&Υποδιαστολή:"), cmbDecimal);
    settingsGrid->setColumnStretch(4, 1);

    SampleGrid->setObjectName(QStringLiteral("SampleGrid"));
    SampleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrows move between the cells.
    SampleGrid->setTabKeyNavigation(false);
    SampleGrid->setAccessibleName(QStringLiteral("Δείγμα του αρχείου"));
    SampleGrid->verticalHeader()->hide();
    SampleGrid->verticalHeader()->setDefaultSectionSize(SampleGrid->fontMetrics().height() + 6);
    SampleGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // Red, in a shade that reads on the window of the palette of the moment.
    followPalette(*lblProblem, [label = lblProblem] {
        QPalette problem = label->palette();
        const QColor window = QApplication::palette(label).color(QPalette::Window);
        problem.setColor(QPalette::WindowText,
                         contrast::readableOn(window, {QColor(160, 0, 0), QColor(255, 140, 140)},
                                              contrast::kText));
        label->setPalette(problem);
    });
    lblProblem->setWordWrap(true);
    lblProblem->hide();

    auto* mappingLayout = new QVBoxLayout(MappingPage);
    mappingLayout->setContentsMargins(0, 0, 0, 0);
    mappingLayout->addLayout(settingsGrid);
    mappingLayout->addWidget(lblLayout);
    mappingLayout->addWidget(SampleGrid, 1);
    mappingLayout->addWidget(lblProblem);

    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setModel(PreviewModel);
    PreviewGrid->setTabKeyNavigation(false);
    PreviewGrid->setAccessibleName(QStringLiteral("Κινήσεις προς εισαγωγή"));
    PreviewGrid->setItemDelegateForColumn(ImportPreviewModel::Category,
                                          new CategoryDelegate(PreviewGrid));
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    // Rows of one height, so that a long statement scrolls without measuring each row.
    PreviewGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    PreviewGrid->verticalHeader()->setDefaultSectionSize(PreviewGrid->fontMetrics().height() + 6);
    PreviewGrid->verticalHeader()->hide();
    PreviewGrid->horizontalHeader()->setStretchLastSection(true);
    auto* previewLayout = new QVBoxLayout(PreviewPage);
    lblNotices->setWordWrap(true);
    lblNotices->setTextFormat(Qt::PlainText);
    lblNotices->hide();
    previewLayout->addWidget(lblNotices);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(PreviewGrid);
    connect(PreviewModel, &ImportPreviewModel::countsChanged, this, &ImportForm::updateCounts);

    Pages->addWidget(MappingPage);
    Pages->addWidget(PreviewPage);

    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumWidth(160);
    ProgressBar->hide();
    // Each step shows one of the two, and Enter presses it (keyPressEvent).
    btnNext->setDefault(true);
    btnOK->setDefault(true);
    connect(btnBack, &QPushButton::clicked, this, &ImportForm::btnBackClick);
    connect(btnNext, &QPushButton::clicked, this, &ImportForm::btnNextClick);
    connect(btnOK, &QPushButton::clicked, this, &ImportForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &ImportForm::btnCancelClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCounts, 1);
    bottom->addWidget(ProgressBar);
    for (QPushButton* button : {btnBack, btnNext, btnOK, btnCancel})
        bottom->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(Pages, 1);
    layout->addLayout(bottom);
    setActiveControl(PreviewGrid);
}

ReadSettings ImportForm::automaticSettings() const
{
    ReadSettings settings;
    settings.regionalDateOrder = regionalDateOrder(settings_);
    settings.regionalDecimalSign = settings_.decimalSeparator == '.' ? '.' : ',';
    // Another copy of this book most likely has its password.
    settings.bookPassword = data_.DocumentPassword;
    return settings;
}

bool ImportForm::start()
{
    const auto chosen = DialogService::instance().openFileName(
        {QStringLiteral("Εισαγωγή κινήσεων"),
         QStringLiteral(
             "Αντίγραφα κίνησης λογαριασμού (*.csv *.CSV *.txt *.TXT *.tsv *.qif "
             "*.QIF *.ofx *.OFX *.qfx *.QFX *.xhb *.xml *.XML *.sta *.STA *.940 *.mt940 *.tmk);;"
             "Όλα τα αρχεία (*)"),
         QString(), QString(), false});
    return chosen && openFile(*chosen);
}

bool ImportForm::openFile(const QString& fileName)
{
    bool sequential = false;
    std::optional<std::string> content = readContent(fileName, &sequential);
    if (!content) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο «%1» δεν ανοίγει.").arg(fileName));
        return false;
    }

    if (isReading())
        return false;
    const std::string name = QFile::encodeName(fileName).toStdString();
    ReadSettings requested = automaticSettings();
    ImportFile file;
    // The window shows the read's progress and its Cancel; a read that does not end in
    // a step leaves the window as it was.
    const bool wasVisible = isVisible();
    const QString title = lblTitle->text();
    const auto restore = [&] {
        lblTitle->setText(title);
        if (!wasVisible)
            hide();
    };
    lblTitle->setText(QStringLiteral("Ανάγνωση του «%1»…").arg(QFileInfo(fileName).fileName()));
    if (isEmbedded())
        showChild();
    else
        show();
    try {
        std::optional<ImportFile> read = readAsking(*content, requested, name);
        if (!read) {
            restore();
            return false;
        }
        file = std::move(*read);
        // A statement of a known header is read as the user confirmed it last time.
        if (file.settings.format == Format::Delimited) {
            if (auto remembered = memory_.recall(file.header)) {
                remembered->regionalDateOrder = requested.regionalDateOrder;
                remembered->regionalDecimalSign = requested.regionalDecimalSign;
                // The rows of the first read go before the second: never both at once.
                file = {};
                try {
                    file = readInBackground(*content, *remembered, name);
                    requested = *remembered;
                } catch (const ImportError&) {
                    // The statement changed its layout: what was detected stands.
                    file = readInBackground(*content, requested, name);
                }
            }
        }
    } catch (const ImportCancelled&) {
        restore();
        return false;
    } catch (const std::exception& error) {
        restore();
        DialogService::instance().showError(
            kProblem, QStringLiteral("Το αρχείο «%1» δεν εισάγεται.\n%2")
                          .arg(QFileInfo(fileName).fileName(), errorText(error)));
        return false;
    }

    fileName_ = fileName;
    // Only delimited text is read again (its mapping step), from the disk unless the file
    // cannot be read twice (a pipe): the window holds the rows and not the bytes besides.
    const bool delimited = file.settings.format == Format::Delimited;
    content_ = delimited && sequential ? std::move(*content) : std::string();
    contentDigest_ = delimited && !sequential ? contentDigest(*content) : ContentDigest{};
    content.reset();
    requested_ = requested;
    takeRows(std::move(file), requested);
    if (delimited)
        showMappingStep();
    else
        showPreviewStep();
    if (isEmbedded())
        showChild();
    else
        show();
    return true;
}

std::optional<ImportFile> ImportForm::readAsking(std::string_view content, ReadSettings& requested,
                                                 const std::string& name)
{
    for (;;) {
        try {
            return readInBackground(content, requested, name);
        } catch (const ImportChoiceNeeded& question) {
            if (!askChoice(question, requested))
                return std::nullopt;
        }
    }
}

ImportFile ImportForm::readInBackground(std::string_view content, const ReadSettings& settings,
                                        const std::string& name)
{
    Cancellation cancellation;
    std::optional<ImportFile> read;
    std::exception_ptr failure;
    const QPointer<ImportForm> alive(this);
    QElapsedTimer clock;
    clock.start();
    // Reports come from the worker and are shown here, in their order, before the end.
    const auto report = [this, alive, delay = progressDelay_, clock](size_t done, size_t total) {
        QMetaObject::invokeMethod(this, [this, alive, delay, clock, done, total] {
            if (!alive || !reading_ || clock.elapsed() < delay)
                return;
            constexpr int kSteps = 1000;
            if (ProgressBar->isHidden()) {
                ProgressBar->setRange(0, kSteps);
                ProgressBar->show();
            }
            ProgressBar->setValue(
                total == 0 ? 0 : static_cast<int>(std::min(done, total) * kSteps / total));
        });
    };
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            read = readImport(content, settings, name, Progress(report, &cancellation));
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    {
        const ReadingLock lock(*this, cancellation);
        QEventLoop loop;
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        emit readingStarted();
        worker->start();
        loop.exec();
        // The loop also ends when the program quits: the read is not waited for then.
        if (!worker->isFinished())
            cancellation.cancel();
        worker->wait();
        if (!alive)
            throw ImportCancelled();
    }
    // A Cancel pressed before the end was seen stops the read, however far it came.
    if (cancellation.requested())
        throw ImportCancelled();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*read);
}

bool ImportForm::askChoice(const ImportChoiceNeeded& question, ReadSettings& requested)
{
    const QString text = QString::fromStdString(question.what());
    const std::vector<std::string>& options = question.options();
    switch (question.kind()) {
    case ImportChoiceNeeded::Kind::Account: {
        ChoiceRequest request;
        request.caption = QStringLiteral("Λογαριασμός");
        request.prompt = QStringLiteral("Από ποιον λογαριασμό να γίνει η εισαγωγή;");
        request.headers = {QStringLiteral("Λογαριασμός"), QStringLiteral("Νόμισμα"),
                           QStringLiteral("Κινήσεις")};
        for (const std::string& option : options) {
            for (const AccountSummary& account : question.accounts()) {
                if (account.name == option)
                    request.rows.append({QString::fromStdString(account.name),
                                         QString::fromStdString(account.currency),
                                         QString::number(account.movements)});
            }
        }
        const auto chosen = DialogService::instance().chooseRow(request);
        if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= options.size())
            return false;
        requested.account = options[static_cast<size_t>(*chosen)];
        return true;
    }
    case ImportChoiceNeeded::Kind::Currency: {
        const auto answer = DialogService::instance().message(
            {QString(), text + QStringLiteral("\n\nΝα γίνει η εισαγωγή;"), QMessageBox::Question,
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes || options.empty())
            return false;
        requested.acceptedCurrency = options.front();
        return true;
    }
    case ImportChoiceNeeded::Kind::Password: {
        std::string password;
        PasswordEntryRequest request;
        request.caption = QStringLiteral("Κωδικός");
        request.prompt = text + QStringLiteral("\nΚωδικός του βιβλίου:");
        if (!DialogService::instance().askPassword(password, request) || password.empty())
            return false;
        requested.bookPassword = password;
        return true;
    }
    case ImportChoiceNeeded::Kind::DateOrder: {
        ChoiceRequest request;
        request.caption = QStringLiteral("Σειρά ημερομηνίας");
        request.prompt = text;
        request.headers = {QStringLiteral("Σειρά")};
        for (const std::string& option : options) {
            request.rows.append({option == dateOrderName(DateOrder::MonthDayYear)
                                     ? QStringLiteral("μήνας/ημέρα/έτος")
                                     : QStringLiteral("ημέρα/μήνας/έτος")});
        }
        const auto chosen = DialogService::instance().chooseRow(request);
        if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= options.size())
            return false;
        requested.dateOrder = dateOrderFromName(options[static_cast<size_t>(*chosen)])
                                  .value_or(DateOrder::DayMonthYear);
        return true;
    }
    }
    return false;
}

const ImportFile& ImportForm::importFile() const
{
    static const ImportFile none;
    return file_ ? *file_ : none;
}

void ImportForm::takeRows(ImportFile&& file, const ReadSettings& requested)
{
    file_ = std::make_shared<const ImportFile>(std::move(file));
    rowsDropped_ = false;
    readWith_ = requested;
    rowCount_ = file_->rows.size();
    invalidCount_ = file_->invalidRows();
}

void ImportForm::dropRows()
{
    if (!file_ || rowsDropped_)
        return;
    auto shown = std::make_shared<ImportFile>();
    shown->settings = file_->settings;
    shown->header = file_->header;
    shown->firstRows = file_->firstRows;
    shown->skippedLines = file_->skippedLines;
    file_ = std::move(shown);
    rowsDropped_ = true;
}

bool ImportForm::isMappingStep() const
{
    return Pages->currentWidget() == MappingPage;
}

bool ImportForm::isPreviewStep() const
{
    return Pages->currentWidget() == PreviewPage;
}

bool ImportForm::reread(ReadSettings requested)
{
    if (isReading())
        return false;
    try {
        std::optional<std::string> fromDisk;
        if (content_.empty()) {
            fromDisk = readContent(fileName_);
            if (!fromDisk || contentDigest(*fromDisk) != contentDigest_) {
                // The rows shown stay those of the file as it was opened.
                refreshMapping();
                lblProblem->setText(
                    QStringLiteral("Το αρχείο «%1» άλλαξε ή δεν διαβάζεται πια από τότε που "
                                   "ανοίχτηκε· ανοίξτε το ξανά για να διαβαστεί όπως είναι τώρα.")
                        .arg(QFileInfo(fileName_).fileName()));
                lblProblem->show();
                return false;
            }
        }
        // The rows read so far go first; the mapping step shows what it showed of them.
        dropRows();
        std::optional<ImportFile> read = readAsking(fromDisk ? *fromDisk : content_, requested,
                                                    QFile::encodeName(fileName_).toStdString());
        requested_ = requested;
        if (!read)
            return false;
        takeRows(std::move(*read), requested);
    } catch (const ImportCancelled&) {
        // The choosers show again what the rows were read with.
        refreshMapping();
        return false;
    } catch (const std::exception& error) {
        requested_ = requested;
        lblProblem->setText(errorText(error));
        lblProblem->show();
        btnNext->setEnabled(false);
        return false;
    }
    lblProblem->hide();
    btnNext->setEnabled(true);
    refreshMapping();
    return true;
}

void ImportForm::showMappingStep()
{
    // A preview left behind goes: Next checks the rows anew, perhaps read again by then.
    PreviewModel->setPreview({});
    lblTitle->setText(QStringLiteral("Εισαγωγή από «%1» — βήμα 1 από 2: οι στήλες του αρχείου")
                          .arg(QFileInfo(fileName_).fileName()));
    Pages->setCurrentWidget(MappingPage);
    lblProblem->hide();
    btnBack->hide();
    btnNext->show();
    btnNext->setEnabled(true);
    btnOK->hide();
    refreshMapping();
    setActiveControl(SampleGrid);
}

void ImportForm::refreshMapping()
{
    const ReadSettings& used = importFile().settings;
    selectData(cmbEncoding, static_cast<int>(used.encoding));
    selectData(cmbSeparator, used.separator);
    selectData(cmbDateOrder, static_cast<int>(used.dateOrder));
    selectData(cmbDecimal, used.decimalSign);
    QString layout = used.headerLine > 0
                         ? QStringLiteral("Επικεφαλίδα στη γραμμή %1.").arg(used.headerLine)
                         : QStringLiteral("Το αρχείο δεν έχει επικεφαλίδα.");
    if (importFile().skippedLines > 0)
        layout += QStringLiteral(" Παραλείπονται %1 γραμμές πριν ή μετά τις κινήσεις.")
                      .arg(importFile().skippedLines);
    layout += QStringLiteral(" Διαλέξτε τι περιέχει κάθε στήλη:");
    lblLayout->setText(layout);
    fillSampleGrid();
    updateCounts();
}

void ImportForm::fillSampleGrid()
{
    size_t columns = importFile().header.size();
    for (const auto& cells : importFile().firstRows)
        columns = std::max(columns, cells.size());
    const auto columnCount = static_cast<int>(columns);
    const ColumnMapping mapping = importFile().settings.columns.value_or(ColumnMapping{});

    // The choosers stay while the columns do: one of them may be the sender of this change.
    if (SampleGrid->columnCount() != columnCount) {
        SampleGrid->clear();
        SampleGrid->setColumnCount(columnCount);
        SampleGrid->setRowCount(1);
        for (int column = 0; column < columnCount; ++column) {
            auto* chooser = new QComboBox(SampleGrid);
            // Named before anything reads it; the column's title follows below.
            chooser->setAccessibleName(QStringLiteral("Περιεχόμενο της στήλης %1").arg(column + 1));
            for (const auto& [role, name] : kRoleNames)
                chooser->addItem(QString::fromUtf16(name), static_cast<int>(role));
            connect(chooser, &QComboBox::activated, this, [this, chooser, column] {
                chooseColumn(column, static_cast<ColumnRole>(chooser->currentData().toInt()));
            });
            SampleGrid->setCellWidget(0, column, chooser);
        }
    }
    QStringList titles;
    for (int column = 0; column < columnCount; ++column) {
        const auto at = static_cast<size_t>(column);
        titles << (at < importFile().header.size() && !importFile().header[at].empty()
                       ? QString::fromStdString(importFile().header[at])
                       : QStringLiteral("Στήλη %1").arg(column + 1));
        selectData(columnChooser(column), static_cast<int>(roleOf(mapping, column)));
    }
    SampleGrid->setHorizontalHeaderLabels(titles);
    for (int column = 0; column < columnCount; ++column)
        columnChooser(column)->setAccessibleName(
            QStringLiteral("Περιεχόμενο της στήλης «%1»").arg(titles[column]));

    SampleGrid->setRowCount(1 + static_cast<int>(importFile().firstRows.size()));
    for (size_t row = 0; row < importFile().firstRows.size(); ++row) {
        const auto& cells = importFile().firstRows[row];
        for (int column = 0; column < columnCount; ++column) {
            const auto at = static_cast<size_t>(column);
            auto* item = new QTableWidgetItem(at < cells.size() ? QString::fromStdString(cells[at])
                                                                : QString());
            item->setFlags(Qt::ItemIsEnabled);
            SampleGrid->setItem(static_cast<int>(row) + 1, column, item);
        }
    }
    SampleGrid->resizeColumnsToContents();
    for (int column = 0; column < columnCount; ++column) {
        SampleGrid->setColumnWidth(column,
                                   std::clamp(SampleGrid->columnWidth(column),
                                              columnChooser(column)->sizeHint().width(), 260));
    }
    SampleGrid->setRowHeight(0, columnCount > 0 ? columnChooser(0)->sizeHint().height() + 2
                                                : SampleGrid->rowHeight(0));
}

void ImportForm::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        for (QPushButton* button : {btnOK, btnNext}) {
            if (button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    ChildForm::keyPressEvent(event);
}

QComboBox* ImportForm::columnChooser(int column) const
{
    if (column < 0 || column >= SampleGrid->columnCount())
        return nullptr;
    return qobject_cast<QComboBox*>(SampleGrid->cellWidget(0, column));
}

void ImportForm::chooseColumn(int column, ColumnRole role)
{
    ReadSettings requested = requested_;
    requested.columns =
        withRole(importFile().settings.columns.value_or(ColumnMapping{}), column, role);
    // The header line stays where it was found.
    requested.headerLine = importFile().settings.headerLine;
    reread(std::move(requested));
}

void ImportForm::settingChosen(QComboBox* chooser)
{
    const int value = chooser->currentData().toInt();
    ReadSettings requested = requested_;
    if (chooser == cmbEncoding || chooser == cmbSeparator) {
        // Other cells, perhaps another header: columns and header are found again.
        if (chooser == cmbEncoding)
            requested.encoding = static_cast<Encoding>(value);
        else
            requested.separator = static_cast<char>(value);
        requested.columns.reset();
        requested.headerLine = kDetectHeader;
    } else if (chooser == cmbDateOrder) {
        requested.dateOrder = static_cast<DateOrder>(value);
    } else if (chooser == cmbDecimal) {
        requested.decimalSign = static_cast<char>(value);
    }
    reread(std::move(requested));
}

void ImportForm::showPreviewStep()
{
    {
        const BusyCursor busy;
        StepProgress progress(*ProgressBar, progressDelay_);
        PreviewOptions options;
        options.progress = progress.callback();
        options.schedules = data_.Schedules;
        // The preview shares the rows with the window, which reads them again on the
        // mapping step.
        PreviewModel->setPreview(previewImport(file_, data_.CatTable, data_.LogTable, options));
    }
    QStringList names;
    std::vector<std::string> bookNames;
    const int field = data_.CatTable.fieldByName("Category").index();
    for (int row = 0; row < data_.CatTable.rowCount(); ++row) {
        bookNames.push_back(data_.CatTable.valueAt(row, field).toString());
        names << toQString(bookNames.back());
    }
    PreviewModel->setBookCategories(std::move(bookNames));
    static_cast<CategoryDelegate*>(PreviewGrid->itemDelegateForColumn(ImportPreviewModel::Category))
        ->setNames(names);
    // The short columns as wide as their titles and values need in the grid's font, the
    // category as designed in proportion to the font: nothing shows cut with "…".
    for (const int column :
         {ImportPreviewModel::Include, ImportPreviewModel::Line, ImportPreviewModel::Date,
          ImportPreviewModel::Receipt, ImportPreviewModel::Payment})
        PreviewGrid->resizeColumnToContents(column);
    PreviewGrid->setColumnWidth(
        ImportPreviewModel::Category,
        std::max(DesignMetrics()(150),
                 PreviewGrid->horizontalHeader()->sectionSizeHint(ImportPreviewModel::Category)));

    const bool delimited = importFile().settings.format == Format::Delimited;
    lblTitle->setText((delimited ? QStringLiteral("Εισαγωγή από «%1» — βήμα 2 από 2: οι κινήσεις")
                                 : QStringLiteral("Εισαγωγή από «%1»: οι κινήσεις"))
                          .arg(QFileInfo(fileName_).fileName()));
    Pages->setCurrentWidget(PreviewPage);
    showNotices();
    btnBack->setVisible(delimited);
    btnNext->hide();
    btnOK->show();
    updateCounts();
    setActiveControl(PreviewGrid);
    if (isVisible())
        PreviewGrid->setFocus();
}

void ImportForm::showNotices()
{
    QStringList notices;
    for (const std::string& notice : importFile().notices)
        notices << QString::fromStdString(notice);
    if (importFile().roundedAmounts > 0)
        notices << QStringLiteral("Στρογγυλεύτηκαν στα λεπτά %1 ποσά με περισσότερα από δύο "
                                  "δεκαδικά.")
                       .arg(importFile().roundedAmounts);
    if (importFile().textChanges.replacedCharacters() > 0)
        notices << QStringLiteral("Γράμματα που δεν έχει η ελληνική κωδικοσελίδα γράφτηκαν "
                                  "με την πλησιέστερη μορφή τους: %1.")
                       .arg(importFile().textChanges.replacedCharacters());
    lblNotices->setText(notices.join(u'\n'));
    lblNotices->setVisible(!notices.isEmpty());
}

void ImportForm::updateCounts()
{
    if (isMappingStep()) {
        lblCounts->setText(
            QStringLiteral("Γραμμές κινήσεων: %1 · άκυρες: %2").arg(rowCount_).arg(invalidCount_));
        return;
    }
    const ImportPreviewModel::Counts counts = PreviewModel->counts();
    QString text = QStringLiteral("Κινήσεις: %1 · για εισαγωγή: %2 · ήδη στο βιβλίο: %3 · "
                                  "άκυρες: %4")
                       .arg(counts.rows)
                       .arg(counts.included)
                       .arg(counts.duplicates)
                       .arg(counts.invalid);
    if (counts.possibleDuplicates > 0)
        text += QStringLiteral(" · πιθανές διπλές: %1").arg(counts.possibleDuplicates);
    if (counts.scheduled > 0)
        text += QStringLiteral(" · προγραμματισμένες: %1").arg(counts.scheduled);
    if (importFile().skippedLines > 0)
        text += QStringLiteral(" · παραλείπονται: %1").arg(importFile().skippedLines);
    lblCounts->setText(text);
    btnOK->setEnabled(counts.included > 0);
}

void ImportForm::btnNextClick()
{
    if (!isMappingStep() || !btnNext->isEnabled())
        return;
    // A read of other settings that was stopped left no rows: those shown are read again.
    if (rowsDropped_ && !reread(readWith_))
        return;
    memory_.remember(importFile().header, importFile().settings);
    showPreviewStep();
}

void ImportForm::btnBackClick()
{
    if (isPreviewStep() && importFile().settings.format == Format::Delimited)
        showMappingStep();
}

void ImportForm::btnOKClick()
{
    if (!isPreviewStep())
        return;
    const import::ImportPreview& preview = PreviewModel->preview();
    if (preview.includedCount() == 0)
        return;
    const std::vector<std::string> created = newCategories(preview, data_.CatTable);
    if (!created.empty()) {
        const QString text =
            QStringLiteral(
                "Οι κατηγορίες αυτές δεν υπάρχουν στο βιβλίο και θα δημιουργηθούν:\n\n") +
            lineList(created) + QStringLiteral("\nΝα γίνει η εισαγωγή;");
        const auto answer = DialogService::instance().message(
            {QString(), text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
             QMessageBox::Yes});
        if (answer != QMessageBox::Yes)
            return;
    }

    ImportOutcome outcome;
    try {
        const BusyCursor busy;
        outcome = applyImport(data_, preview, QFileInfo(fileName_).fileName().toStdString());
    } catch (const std::exception& error) {
        DialogService::instance().showError(
            kProblem, QStringLiteral("Η εισαγωγή δεν έγινε· το βιβλίο έμεινε όπως ήταν.\n%1")
                          .arg(errorText(error)));
        return;
    }
    QString summary = QStringLiteral("Εισήχθησαν %1 κινήσεις.").arg(outcome.imported);
    if (outcome.scheduled > 0)
        summary += QStringLiteral("\nΠρογραμματισμένες κινήσεις που τακτοποιήθηκαν: %1.")
                       .arg(outcome.scheduled);
    if (!outcome.categoriesCreated.empty())
        summary += QStringLiteral("\nΝέες κατηγορίες: %1.").arg(outcome.categoriesCreated.size());
    summary += QStringLiteral("\n\nΗ εισαγωγή αναιρείται με Ctrl+Z ή από το μενού «Δεδομένα» "
                              "με «Αναίρεση», όπως κάθε αλλαγή.");
    finish();
    DialogService::instance().showInformation(QString(), summary);
}

void ImportForm::btnCancelClick()
{
    if (reading_) {
        reading_->cancel();
        return;
    }
    finish();
}

void ImportForm::finish()
{
    PreviewModel->setPreview({});
    file_.reset();
    rowsDropped_ = false;
    content_.clear();
    content_.shrink_to_fit();
    contentDigest_ = {};
    hide();
}

} // namespace tamisko
