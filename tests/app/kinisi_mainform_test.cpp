#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "platform/Child.h"
#include "platform/Dates.h"
#include "views/CatFrm.h"
#include "views/kinisi_fixture.h"
#include "views/KinisiFrm.h"
#include "widgets/DotMatrixDisplay.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <utility>
#include <vector>

using namespace tamisko;
using namespace tamisko::viewtest;

namespace {

// The entry window in the main window, reached with F10 as the user reaches it.
class EntryInMainWindow : public ::testing::Test
{
protected:
    EntryInMainWindow()
    {
        mainForm.FMH->ProfileDir = dir.path() + u'/';
        mainForm.Placement.setIniFileName(dir.filePath(QStringLiteral("placement.ini")));
        mainForm.setDataModule(data);
        mainForm.setWindowFactory(DocumentWindow::Kinisi, [this](QWidget* clientArea) {
            return new KinisiForm(data, nullptr, clientArea);
        });
        mainForm.setNewMovementCommand(startNewMovement);
        mainForm.show();
        mainForm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainForm));
    }

    KinisiForm* entry() const
    {
        return qobject_cast<KinisiForm*>(mainForm.documentWindow(DocumentWindow::Kinisi));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    void press(Qt::Key key) { QTest::keyClick(focused() ? focused() : &mainForm, key); }
    static void type(const QString& text)
    {
        for (const QChar ch : text) {
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::KeyAction::Press, focused(), key, QString(ch), {});
            QTest::sendKeyEvent(QTest::KeyAction::Release, focused(), key, QString(ch), {});
        }
    }
    // F10, then the fields with Enter after each; OK to the question.
    void typeMovement(const QString& category, const char* receipt, const char* payment,
                      const QString& description)
    {
        press(Qt::Key_F10);
        type(category);
        press(Qt::Key_Return);
        QTest::keyClicks(focused(), receipt);
        press(Qt::Key_Return);
        QTest::keyClicks(focused(), payment);
        press(Qt::Key_Return);
        type(description);
        dialogs.answerButton(QMessageBox::Ok);
        press(Qt::Key_Return);
        QCoreApplication::processEvents(); // the balance message is queued
    }
    QString display() const { return mainForm.LCD->lines().value(0); }
    int catNum(const QString& name)
    {
        return data.CatTable.lookup("Category", {Variant::fromString(cp(name))}, "CatNum")
            .toInt32();
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    ScopedDialogService installed{dialogs};
    DataMod data;
    MainForm mainForm{RegionalSettings::greek()};
};

TEST_F(EntryInMainWindow, F10BeforeAnyDocumentDoesNothing)
{
    press(Qt::Key_F10);
    EXPECT_EQ(entry(), nullptr);
    EXPECT_EQ(data.LogTable.state(), DataSetState::Browse);
}

TEST_F(EntryInMainWindow, F10AfterNewStartsAMovementDatedToday)
{
    mainForm.NewExecute();
    press(Qt::Key_F10);
    ASSERT_NE(entry(), nullptr);
    EXPECT_TRUE(entry()->isVisible());
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    EXPECT_EQ(data.LogTable.fieldByName("Date").asFloat(), toDayNumber(QDate::currentDate()));
    EXPECT_TRUE(data.LogTable.fieldByName("Category").isNull());
    EXPECT_EQ(focused(), entry()->DBCategory);
    EXPECT_TRUE(entry()->lblCategory->font().bold());
}

TEST_F(EntryInMainWindow, ASavedMovementChangesTheBalanceOnTheDisplay)
{
    mainForm.NewExecute();
    typeMovement("τρό", "12", "", "ψωμί");
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.lastQuestion().text, "Να καταχωρηθεί η εγγραφή;");
    EXPECT_EQ(data.LogTable.recordCount(), 1);
    EXPECT_EQ(display(), "       12,00");
    EXPECT_TRUE(mainForm.FMH->Modified());
    EXPECT_EQ(focused(), entry()->DBDate);
    EXPECT_TRUE(entry()->lblDate->font().bold());
}

TEST_F(EntryInMainWindow, F10TwiceWithoutACategoryStartsNoSecondMovement)
{
    mainForm.NewExecute();
    press(Qt::Key_F10);
    press(Qt::Key_F10);
    ASSERT_EQ(dialogs.questions().size(), 1u);
    EXPECT_EQ(dialogs.lastQuestion().text, "Το πεδίο «Κατηγορία» πρέπει να έχει τιμή.");
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    EXPECT_EQ(data.LogTable.recordCount(), 0);
}

// F6 and F5 switch windows as leaving and entering a field do: what was typed reaches
// the movement, and exactly the field that has the focus shows its caption bold.
TEST_F(EntryInMainWindow, SwitchingWindowsKeepsWhatWasTypedAndTheCaptionOfTheFocusedField)
{
    mainForm.setWindowFactory(DocumentWindow::Pinakas, [](QWidget* clientArea) {
        auto* table = new ChildForm(nullptr, clientArea);
        new QLineEdit(table);
        return table;
    });
    mainForm.NewExecute();
    press(Qt::Key_F10);
    KinisiForm& form = *entry();
    const std::pair<QWidget*, QLabel*> fields[] = {{form.DBDate, form.lblDate},
                                                   {form.DBCategory, form.lblCategory},
                                                   {form.DBEispraxi, form.lblEispraxi},
                                                   {form.DBPliromi, form.lblPliromi},
                                                   {form.DBPerigrafi, form.lblPerigrafi}};
    const auto expectOnlyTheFocusedCaptionBold = [&] {
        for (const auto& [field, label] : fields)
            EXPECT_EQ(label->font().bold(), field == focused()) << label->text().toStdString();
    };
    struct Step
    {
        QWidget* field;
        const char* typed;
        const char* fieldName;
    };
    const Step steps[] = {{form.DBEispraxi, "12", "Eispraxi"},
                          {form.DBPerigrafi, "δώρο", "Perigrafi"},
                          {form.DBPliromi, "3", "Pliromi"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fieldName);
        step.field->setFocus(Qt::TabFocusReason);
        type(QString::fromUtf8(step.typed));
        press(Qt::Key_F6);
        EXPECT_FALSE(form.isVisible());
        const Field& field = data.LogTable.fieldByName(step.fieldName);
        EXPECT_EQ(field.asString(), cp(QString::fromUtf8(step.typed)));

        press(Qt::Key_F5);
        EXPECT_EQ(focused(), step.field) << "back in the field it left";
        expectOnlyTheFocusedCaptionBold();
    }
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    EXPECT_TRUE(dialogs.questions().empty()) << "no category: nothing to offer to save";
}

TEST_F(EntryInMainWindow, TypedMovementsAreSavedAndReadBack)
{
    mainForm.NewExecute();
    typeMovement("τρό", "12", "", "ψωμί");
    typeMovement("καπ", "", "5", "τσιγάρα");
    EXPECT_EQ(display(), "        7,00");

    const QString path = dir.filePath(QStringLiteral("βιβλίο.tmk"));
    dialogs.answerFile(path);
    mainForm.SaveExecute();
    EXPECT_FALSE(mainForm.FMH->Modified());

    DataMod reread;
    reread.OpenDocument(path.toStdString());
    MemTable& log = reread.LogTable;
    ASSERT_EQ(log.recordCount(), 2);
    log.first();
    EXPECT_EQ(log.fieldByName("CatNum").asInteger(), catNum("τρόφιμα"));
    EXPECT_EQ(log.fieldByName("Eispraxi").asFloat(), 12);
    EXPECT_TRUE(log.fieldByName("Pliromi").isNull());
    EXPECT_EQ(toQString(log.fieldByName("Perigrafi").asString()), "ψωμί");
    log.next();
    EXPECT_EQ(log.fieldByName("CatNum").asInteger(), catNum("καπνός"));
    EXPECT_TRUE(log.fieldByName("Eispraxi").isNull());
    EXPECT_EQ(log.fieldByName("Pliromi").asFloat(), 5);
    EXPECT_EQ(static_cast<double>(reread.Balance), 7);
}

// A command that would leave the entry window's unfinished movement behind.
enum class Command
{
    Save,
    SaveAs,
    New,
    Open,
    Exit
};

struct PendingCase
{
    const char* name;
    Command command;
    QMessageBox::StandardButton answer;
};

// A named book, saved and unchanged, and a movement typed into the entry window up to its
// description, where the focus still is: Enter has not been pressed there.
class UnfinishedMovement : public EntryInMainWindow,
                           public ::testing::WithParamInterface<PendingCase>
{
protected:
    UnfinishedMovement()
    {
        mainForm.NewExecute();
        dialogs.answerFile(book);
        mainForm.SaveExecute();
        dialogs.clear();
        press(Qt::Key_F10);
        type(QStringLiteral("τρό"));
        press(Qt::Key_Return);
        QTest::keyClicks(focused(), "3,75");
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        type(QStringLiteral("ψωμί"));
    }

    void run(Command command)
    {
        switch (command) {
        case Command::Save:
            QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
            break;
        case Command::SaveAs:
            mainForm.SaveAs->trigger();
            break;
        case Command::New:
            mainForm.New->trigger();
            break;
        case Command::Open:
            mainForm.Open->trigger();
            break;
        case Command::Exit:
            mainForm.Exit->trigger();
            break;
        }
    }

    // The movements a book holds on disk.
    static std::vector<std::pair<double, QString>> movementsIn(const QString& path)
    {
        DataMod reread;
        reread.OpenDocument(path.toStdString());
        std::vector<std::pair<double, QString>> movements;
        for (reread.LogTable.first(); !reread.LogTable.eof(); reread.LogTable.next())
            movements.emplace_back(reread.LogTable.fieldByName("Eispraxi").asFloat(),
                                   toQString(reread.LogTable.fieldByName("Perigrafi").asString()));
        return movements;
    }

    const QString book = dir.filePath(QStringLiteral("βιβλίο.tmk"));
    const QString other = dir.filePath(QStringLiteral("άλλο.tmk"));
};

// Yes posts the movement and the command goes on with it in the book (New, Open and Exit
// then ask to save it); No drops it and the command goes on as if it had never been
// typed; Cancel stops the command with the movement still being typed.
TEST_P(UnfinishedMovement, IsPostedDroppedOrKeptAsTheUserSays)
{
    const PendingCase& c = GetParam();
    const bool savesElsewhere = c.command == Command::SaveAs;
    const bool replacesTheBook =
        c.command == Command::New || c.command == Command::Open || c.command == Command::Exit;
    dialogs.answerButton(c.answer);
    if (c.answer == QMessageBox::Yes && replacesTheBook)
        dialogs.answerButton(QMessageBox::Yes); // save the changes
    if (c.answer != QMessageBox::Cancel && savesElsewhere)
        dialogs.answerFile(other);
    if (c.answer != QMessageBox::Cancel && c.command == Command::Open)
        dialogs.answerCancel();

    run(c.command);

    ASSERT_FALSE(dialogs.questions().empty());
    const auto& question = dialogs.questions().front().message();
    EXPECT_EQ(question.text, QStringLiteral("Να καταχωρηθεί η εγγραφή;"));
    EXPECT_EQ(question.caption, QStringLiteral("Ταμίσκες"));
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);

    using Movements = std::vector<std::pair<double, QString>>;
    const QString written = savesElsewhere ? other : book;
    switch (c.answer) {
    case QMessageBox::Yes:
        EXPECT_EQ(movementsIn(written), Movements({{3.75, QStringLiteral("ψωμί")}}));
        EXPECT_EQ(mainForm.isVisible(), c.command != Command::Exit);
        break;
    case QMessageBox::No:
        if (savesElsewhere) {
            EXPECT_EQ(movementsIn(other), Movements());
        }
        EXPECT_EQ(data.LogTable.state(), DataSetState::Browse);
        EXPECT_EQ(data.LogTable.recordCount(), 0);
        EXPECT_EQ(mainForm.isVisible(), c.command != Command::Exit);
        break;
    default:
        EXPECT_EQ(dialogs.questions().size(), 1u);
        EXPECT_TRUE(mainForm.isVisible());
        EXPECT_EQ(mainForm.FMH->FileName(), book);
        EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
        EXPECT_EQ(entry()->DBPerigrafi->text(), QStringLiteral("ψωμί"));
        EXPECT_EQ(focused(), entry()->DBPerigrafi);
        EXPECT_FALSE(QFile::exists(other));
        break;
    }
    EXPECT_EQ(movementsIn(book), c.answer == QMessageBox::Yes && !savesElsewhere
                                     ? Movements({{3.75, QStringLiteral("ψωμί")}})
                                     : Movements());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UnfinishedMovement,
    ::testing::Values(PendingCase{"SaveYes", Command::Save, QMessageBox::Yes},
                      PendingCase{"SaveNo", Command::Save, QMessageBox::No},
                      PendingCase{"SaveCancel", Command::Save, QMessageBox::Cancel},
                      PendingCase{"SaveAsYes", Command::SaveAs, QMessageBox::Yes},
                      PendingCase{"SaveAsNo", Command::SaveAs, QMessageBox::No},
                      PendingCase{"SaveAsCancel", Command::SaveAs, QMessageBox::Cancel},
                      PendingCase{"NewYes", Command::New, QMessageBox::Yes},
                      PendingCase{"NewNo", Command::New, QMessageBox::No},
                      PendingCase{"NewCancel", Command::New, QMessageBox::Cancel},
                      PendingCase{"OpenYes", Command::Open, QMessageBox::Yes},
                      PendingCase{"OpenNo", Command::Open, QMessageBox::No},
                      PendingCase{"OpenCancel", Command::Open, QMessageBox::Cancel},
                      PendingCase{"ExitYes", Command::Exit, QMessageBox::Yes},
                      PendingCase{"ExitNo", Command::Exit, QMessageBox::No},
                      PendingCase{"ExitCancel", Command::Exit, QMessageBox::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

// A movement that cannot be posted is not asked about: the user is told which field is
// empty, and neither the save nor the end of the program happens.
TEST_F(EntryInMainWindow, AMovementWithoutACategoryStopsSaveAndExit)
{
    const QString book = dir.filePath(QStringLiteral("βιβλίο.tmk"));
    mainForm.NewExecute();
    typeMovement("τρό", "12", "", "ψωμί");
    dialogs.answerFile(book);
    mainForm.SaveExecute();
    typeMovement("καπ", "", "5", "τσιγάρα"); // changes only in memory
    press(Qt::Key_F10);
    QTest::keyClicks(entry()->DBEispraxi, "4");
    dialogs.clear();

    QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
    mainForm.Exit->trigger();

    ASSERT_EQ(dialogs.questions().size(), 2u);
    for (const auto& asked : dialogs.questions()) {
        const MessageRequest& message = asked.message();
        EXPECT_EQ(message.caption, QStringLiteral("Πρόβλημα"));
        EXPECT_EQ(message.icon, QMessageBox::Critical);
        EXPECT_TRUE(message.text.startsWith(
            QStringLiteral("Η εγγραφή δεν καταχωρήθηκε: το πεδίο «Κατηγορία» είναι κενό.")))
            << message.text.toStdString();
    }
    EXPECT_TRUE(mainForm.isVisible());
    EXPECT_TRUE(mainForm.FMH->Modified());
    EXPECT_EQ(data.LogTable.state(), DataSetState::Insert);
    DataMod reread;
    reread.OpenDocument(book.toStdString());
    EXPECT_EQ(reread.LogTable.recordCount(), 1) << "the book was not saved";
}

} // namespace
