#include "platform/Contrast.h"
#include "platform/db/DateEdit.h"
#include "platform/db/Glyphs.h"
#include "platform/FollowPalette.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionFocusRect>
#include <QTableView>
#include <QTest>

using namespace tamisko;
using namespace tamisko::contrast;

namespace {

// A dark palette as desktops ship them: light text on dark grey, a blue highlight.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

QPalette lightPalette()
{
    return QPalette(QColor(239, 239, 239), QColor(239, 239, 239));
}

// Published values of the WCAG formulas.
TEST(Contrast, RatiosFollowTheRelativeLuminanceOfSrgb)
{
    struct Case
    {
        QColor first, second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0}, // the order does not matter
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {QColor(0, 0, 255), Qt::white, 8.59},
        {QColor(255, 0, 0), Qt::white, 4.0},
        {QColor(123, 45, 67), QColor(123, 45, 67), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.name().toStdString() + " on " + c.second.name().toStdString());
        EXPECT_NEAR(ratio(c.first, c.second), c.ratio, 0.01);
    }
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
}

TEST(Contrast, ReadableOnTakesTheFirstCandidateThatReachesTheMinimum)
{
    const QColor dark(40, 40, 40);
    EXPECT_EQ(readableOn(Qt::white, {Qt::blue, Qt::red}, kText), QColor(Qt::blue));
    EXPECT_EQ(readableOn(dark, {Qt::blue, QColor(140, 180, 255)}, kText), QColor(140, 180, 255));
    // None reads: black or white, whichever stands out more.
    EXPECT_EQ(readableOn(dark, {QColor(50, 50, 50)}, kText), QColor(Qt::white));
    EXPECT_EQ(readableOn(QColor(230, 230, 230), {}, kText), QColor(Qt::black));
    EXPECT_TRUE(isDark(darkPalette()));
    EXPECT_FALSE(isDark(lightPalette()));
}

// On buttons, cells and selected cells, in a light and a dark palette, the frame reaches
// 3:1 against what it is drawn on.
TEST(FocusFrame, StandsOutFromItsBackgroundOnEveryPalette)
{
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        for (const QPalette::ColorRole role :
             {QPalette::Button, QPalette::Base, QPalette::Window, QPalette::Highlight}) {
            const QColor background = palette.color(role);
            SCOPED_TRACE(background.name().toStdString());
            EXPECT_GE(ratio(focusFrameColour(palette, background), background), kGraphics);
        }
    }
}

// The style draws its own frame, two pixels wide, once the keyboard has moved the focus.
TEST(FocusFrame, TheStyleDrawsAVisibleFrameOnlyAfterAKeyboardMove)
{
    FocusFrameStyle style(QStringLiteral("Fusion"));
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        const QColor background = palette.color(QPalette::Base);
        const auto draw = [&](QStyle::State state) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(background);
            QPainter painter(&image);
            QStyleOptionFocusRect frame;
            frame.rect = image.rect();
            frame.palette = palette;
            frame.backgroundColor = background;
            frame.state = QStyle::State_HasFocus | state;
            style.drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter);
            painter.end();
            return image;
        };
        const QImage framed = draw(QStyle::State_KeyboardFocusChange);
        for (const QPoint at : {QPoint(0, 10), QPoint(1, 10), QPoint(20, 0), QPoint(20, 1),
                                QPoint(39, 10), QPoint(20, 19)}) {
            SCOPED_TRACE(at.x() * 100 + at.y());
            EXPECT_GE(ratio(framed.pixelColor(at), background), kGraphics);
        }
        EXPECT_EQ(framed.pixelColor(20, 10), background); // the inside stays as it was
        const QImage plain = draw({});
        EXPECT_EQ(plain.pixelColor(0, 10), background);
    }
}

// The glyphs of the navigator and the drop-downs are drawn when shown, in the palette of
// that moment.
TEST(Glyphs, FollowAPaletteChangedWhileRunning)
{
    const QPalette original = QApplication::palette();
    const QIcon icon = glyphs::icon(glyphs::Glyph::Insert);
    const auto inkLuminance = [&icon] {
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        return relativeLuminance(image.pixelColor(8, 8)); // the middle of the plus
    };
    QApplication::setPalette(lightPalette());
    EXPECT_LT(inkLuminance(), 0.2);
    QApplication::setPalette(darkPalette());
    EXPECT_GT(inkLuminance(), 0.6);
    QApplication::setPalette(original);
}

TEST(FollowPalette, RunsAtOnceAndAtEveryChangeOfThePalette)
{
    const QPalette original = QApplication::palette();
    QLabel label;
    int runs = 0;
    QColor seen;
    followPalette(label, [&] {
        ++runs;
        seen = QApplication::palette(&label).color(QPalette::Window);
        // A change the function makes itself does not run it again.
        QPalette own = label.palette();
        own.setColor(QPalette::WindowText, Qt::red);
        label.setPalette(own);
    });
    EXPECT_EQ(runs, 1);
    QApplication::setPalette(darkPalette());
    EXPECT_GE(runs, 2);
    EXPECT_EQ(seen, darkPalette().color(QPalette::Window));
    QApplication::setPalette(original);
    EXPECT_EQ(seen, original.color(QPalette::Window));
}

// The strongest contrast against `background` among `count` pixels from `from` on.
double strongestAgainst(const QImage& image, QPoint from, QPoint step, int count,
                        const QColor& background)
{
    double strongest = 1;
    for (int i = 0; i < count; ++i, from += step)
        strongest = std::max(strongest, ratio(image.pixelColor(from), background));
    return strongest;
}

// Fusion under the application's focus frames; the style and the palette are given back
// after each test, also when an assertion ends it early.
class UnderFocusFrameStyle : public ::testing::Test
{
protected:
    UnderFocusFrameStyle()
    {
        QApplication::setStyle(new FocusFrameStyle(QStringLiteral("Fusion")));
    }
    ~UnderFocusFrameStyle() override
    {
        QApplication::setStyle(originalStyle_);
        QApplication::setPalette(originalPalette_);
    }

private:
    const QString originalStyle_ = QApplication::style()->name();
    const QPalette originalPalette_ = QApplication::palette();
};

using StyledFocusFrame = UnderFocusFrameStyle;
using Indicators = UnderFocusFrameStyle;
using Fields = UnderFocusFrameStyle;

// A tick box and an option side by side, both ticked or both not, shown.
struct IndicatorsShown
{
    QWidget window;
    QCheckBox* const box = new QCheckBox(QStringLiteral("Μεταφορά"), &window);
    QRadioButton* const option = new QRadioButton(QStringLiteral("Έτος"), &window);

    explicit IndicatorsShown(bool ticked)
    {
        auto* const layout = new QHBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(option);
        box->setChecked(ticked);
        option->setChecked(ticked);
        window.show();
        QCoreApplication::processEvents();
    }

    // Each button with where its indicator is in the window.
    std::vector<std::pair<QAbstractButton*, QRect>> indicators() const
    {
        std::vector<std::pair<QAbstractButton*, QRect>> found;
        const std::pair<QAbstractButton*, QStyle::SubElement> elements[] = {
            {box, QStyle::SE_CheckBoxIndicator}, {option, QStyle::SE_RadioButtonIndicator}};
        for (const auto& [button, element] : elements) {
            QStyleOptionButton look;
            look.initFrom(button);
            found.emplace_back(button, button->style()
                                           ->subElementRect(element, &look, button)
                                           .translated(button->mapTo(&window, QPoint())));
        }
        return found;
    }
};

// The standard controls, focused from the keyboard, show an outline of 3:1 against the
// window around them (and a grid's current cell against the cell), also on a dark palette
// whose highlight is too dark to stand out on it.
TEST_F(StyledFocusFrame, StandardControlsShowTheirFocusOnEveryPalette)
{
    QPalette darkHighlight = darkPalette();
    darkHighlight.setColor(QPalette::Highlight, QColor(21, 83, 158));
    const std::pair<const char*, QPalette> palettes[] = {
        {"light", lightPalette()}, {"dark", darkPalette()}, {"dark highlight", darkHighlight}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        QWidget window;
        auto* const layout = new QHBoxLayout(&window);
        auto* const edit = new QLineEdit(&window);
        auto* const button = new QPushButton(QStringLiteral("Εντάξει"), &window);
        auto* const combo = new QComboBox(&window);
        combo->addItem(QStringLiteral("ένα"));
        auto* const spin = new QSpinBox(&window);
        QStandardItemModel model(3, 3);
        auto* const grid = new QTableView(&window);
        grid->setModel(&model);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        grid->setCurrentIndex(model.index(1, 1));
        grid->setTabKeyNavigation(false);
        const QList<QWidget*> controls{edit, button, combo, spin, grid};
        for (QWidget* control : controls)
            layout->addWidget(control);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QColor around = palette.color(QPalette::Window);
        // Tab goes round from the last control to the first.
        grid->setFocus();
        for (QWidget* control : controls) {
            SCOPED_TRACE(control->metaObject()->className());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(control->hasFocus());
            const QImage shot = window.grab().toImage();
            if (control == grid) {
                const QRect cell = grid->visualRect(model.index(1, 1))
                                       .translated(grid->viewport()->mapTo(&window, QPoint()));
                EXPECT_GE(strongestAgainst(shot, {cell.left(), cell.center().y()}, {1, 0}, 3,
                                           palette.color(QPalette::Base)),
                          kGraphics);
                continue;
            }
            // Across the left and the top edge, from just outside to just inside.
            const QRect box = control->geometry();
            EXPECT_GE(strongestAgainst(shot, {box.left() - 1, box.center().y()}, {1, 0}, 4, around),
                      kGraphics);
            EXPECT_GE(strongestAgainst(shot, {box.center().x(), box.top() - 1}, {0, 1}, 4, around),
                      kGraphics);
        }
    }
}

// The focus moving onto a dialog's default button shows: its frame is not the one it has
// as the default anyway.
TEST_F(StyledFocusFrame, AFocusedDefaultButtonDiffersFromAnUnfocusedOne)
{
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString());
        QApplication::setPalette(palette);
        QDialog dialog;
        auto* const layout = new QHBoxLayout(&dialog);
        auto* const edit = new QLineEdit(&dialog);
        auto* const ok = new QPushButton(QStringLiteral("Εντάξει"), &dialog);
        ok->setDefault(true);
        layout->addWidget(edit);
        layout->addWidget(ok);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        const QImage before = ok->grab().toImage();
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_TRUE(ok->hasFocus());
        const QImage after = ok->grab().toImage();
        // Along the left edge, from the outside in.
        const QColor around = palette.color(QPalette::Window);
        const int middle = after.height() / 2;
        EXPECT_NE(before.pixelColor(1, middle), after.pixelColor(1, middle));
        for (const int x : {0, 1})
            EXPECT_GE(ratio(after.pixelColor(x, middle), around), kGraphics) << x;
    }
}

// An unticked box and an unchosen option show their outline at 3:1 against the window,
// on a light palette and a dark one (the usual ones are a shade of the window).
TEST_F(Indicators, OutlinesStandOutFromTheWindowOnEveryPalette)
{
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString());
        QApplication::setPalette(palette);
        IndicatorsShown shown(false);
        const QImage shot = shown.window.grab().toImage();
        const QColor around = palette.color(QPalette::Window);
        for (const auto& [button, indicator] : shown.indicators()) {
            SCOPED_TRACE(button->metaObject()->className());
            EXPECT_GE(strongestAgainst(shot, {indicator.left() - 1, indicator.center().y()}, {1, 0},
                                       4, around),
                      kGraphics);
            EXPECT_GE(strongestAgainst(shot, {indicator.center().x(), indicator.top() - 1}, {0, 1},
                                       4, around),
                      kGraphics);
        }
    }
}

// The edge of every kind of input field, without the focus, stands out at 3:1 from the
// window on all four sides, on a light palette and a dark one (the usual edge is a shade
// of the window, lost on a dark one and faint on a light one).
TEST_F(Fields, EdgesStandOutFromTheWindowOnEveryPalette)
{
    // As a desktop's dark theme gives it.
    QPalette desktopDark = darkPalette();
    desktopDark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    desktopDark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    desktopDark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    desktopDark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    const std::pair<const char*, QPalette> palettes[] = {
        {"light", lightPalette()}, {"dark", darkPalette()}, {"desktop dark", desktopDark}};
    for (const auto& [name, palette] : palettes) {
        SCOPED_TRACE(name);
        QApplication::setPalette(palette);
        QWidget window;
        auto* const layout = new QHBoxLayout(&window);
        auto* const button = new QPushButton(QStringLiteral("Εντάξει"), &window);
        auto* const editableCombo = new QComboBox(&window);
        editableCombo->setEditable(true);
        auto* const combo = new QComboBox(&window);
        combo->addItem(QStringLiteral("ένα"));
        const QList<QWidget*> fields{
            new QLineEdit(&window), editableCombo,          combo,
            new QSpinBox(&window),  new QDateEdit(&window), new DateEdit(&window)};
        layout->addWidget(button);
        for (QWidget* field : fields)
            layout->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        const QImage shot = window.grab().toImage();
        const QColor around = palette.color(QPalette::Window);
        for (QWidget* field : fields) {
            SCOPED_TRACE(field->metaObject()->className());
            // Across each edge at its middle, from just outside to just inside.
            const QRect box = field->geometry();
            const QPoint middle = box.center();
            const std::pair<QPoint, QPoint> crossings[] = {
                {{box.left() - 1, middle.y()}, {1, 0}},
                {{box.right() + 1, middle.y()}, {-1, 0}},
                {{middle.x(), box.top() - 1}, {0, 1}},
                {{middle.x(), box.bottom() + 1}, {0, -1}}};
            for (const auto& [from, step] : crossings) {
                SCOPED_TRACE(from.x() * 1000 + from.y());
                EXPECT_GE(strongestAgainst(shot, from, step, 4, around), kGraphics);
            }
        }
    }
}

// The tick of a ticked box and the dot of a chosen option stand out at 3:1 from the box's
// fill.
TEST_F(Indicators, MarksStandOutFromTheFillOnEveryPalette)
{
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        SCOPED_TRACE(palette.color(QPalette::Window).name().toStdString());
        QApplication::setPalette(palette);
        IndicatorsShown shown(true);
        const QImage shot = shown.window.grab().toImage();
        const QColor fill = palette.color(QPalette::Base);
        for (const auto& [button, indicator] : shown.indicators()) {
            SCOPED_TRACE(button->metaObject()->className());
            const QPoint middle = indicator.center();
            // The middle of the box, clear of its outline.
            double strongest = 1;
            for (int dy = -2; dy <= 2; ++dy)
                strongest = std::max(
                    strongest, strongestAgainst(shot, middle + QPoint(-2, dy), {1, 0}, 5, fill));
            EXPECT_GE(strongest, kGraphics);
        }
    }
}

} // namespace
