// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout_colours.h"
#include "panel_fixture.h"
#include "protocol.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace zorvan {
namespace {

// A desktop theme that would turn the window's system colours dark.
QPalette dark_palette()
{
    QPalette palette(QColor(0xE0, 0xE0, 0xE0), QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

struct Look {
    const char* style;
    bool dark;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.style << (look.dark ? " dark" : ""); }

// The application's style and palette, set before the window is made and put back after.
class ApplicationLook {
protected:
    explicit ApplicationLook(const Look& look) : m_style(QApplication::style()->name())
    {
        QApplication::setStyle(QStyleFactory::create(QString::fromUtf8(look.style)));
        if (look.dark)
            QApplication::setPalette(dark_palette());
    }
    ~ApplicationLook()
    {
        QApplication::setPalette(m_palette);
        QApplication::setStyle(QStyleFactory::create(m_style));
    }

private:
    QString m_style;
    QPalette m_palette = QApplication::palette();
};

// What a screen shot of the window shows of a key: the mean colour of its face beside
// the caption, inside the bevel and the focus frame, and how far any pixel is from it.
struct Face {
    QColor mean;
    int spread = 0;
    std::size_t pixels = 0;
};

Face face_of(QWidget& window, const QPushButton& key)
{
    constexpr int inset = 6;
    const QImage shot = window.grab().toImage();
    const QRect rect(key.mapTo(&window, QPoint(0, 0)), key.size());
    const int caption = QFontMetrics(key.font()).tightBoundingRect(QString(key.text()).remove(u'&')).width();
    const int beside = (rect.width() - caption) / 2 - 2;
    std::vector<QColor> pixels;
    for (int y = inset; y < rect.height() - inset; ++y) {
        for (int x = inset; x < beside; ++x) {
            pixels.push_back(shot.pixelColor(rect.left() + x, rect.top() + y));
            pixels.push_back(shot.pixelColor(rect.right() - x, rect.top() + y));
        }
    }
    long reds = 0, greens = 0, blues = 0;
    for (const QColor& pixel : pixels) {
        reds += pixel.red();
        greens += pixel.green();
        blues += pixel.blue();
    }
    const auto n = static_cast<long>(std::max<std::size_t>(pixels.size(), 1));
    Face face{QColor(int(reds / n), int(greens / n), int(blues / n)), 0, pixels.size()};
    for (const QColor& pixel : pixels) {
        face.spread = std::max({face.spread, std::abs(pixel.red() - face.mean.red()),
                                std::abs(pixel.green() - face.mean.green()),
                                std::abs(pixel.blue() - face.mean.blue())});
    }
    return face;
}

constexpr int few_levels = 3;

int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class LookTest : public ::testing::WithParamInterface<Look>, public ApplicationLook, public PanelTest {
protected:
    LookTest() : ApplicationLook(GetParam()) {}

    void expect_face(const char* key, const QColor& expected)
    {
        const Face face = face_of(window, *get<QPushButton>(key));
        ASSERT_GT(face.pixels, 0) << key << ": no face beside the caption";
        EXPECT_LE(distance(face.mean, expected), few_levels)
            << key << ": mean " << qPrintable(face.mean.name()) << ", table " << qPrintable(expected.name());
        EXPECT_LE(face.spread, few_levels) << key << " is not flat";
    }
};


TEST_P(LookTest, KeyFacesAreFlatInTheTableColours)
{
    expect_face("RS232_switch", pale_green);
    expect_face("Call99", dark_red);
    expect_face("ENTER", orange);

    QTest::mouseClick(get("RS232_switch"), Qt::LeftButton);
    expect_face("RS232_switch", dark_red);
    line.set_cts(true);
    expect_face("RS232_switch", green);

    ASSERT_TRUE(run_until([this] { return line.sent_text().endsWith("C01") && !probe().transmitting(); }));
    line.send(encode_status(u'2', u'6', u'0', QStringLiteral("09450.00")).toLatin1());
    ASSERT_TRUE(run_until([this] { return window.link().last_frame().has_value(); }));
    expect_face("Zorvan_MOD_A3", green);
    expect_face("Zorvan_MOD_A1", light_grey);

    // CTS falls while a level reading is awaited; the poll that follows finds it gone.
    ASSERT_TRUE(run_until([this] { return line.sent_text().endsWith("e") && !probe().transmitting(); }));
    line.set_cts(false);
    expect_face("RS232_switch", dark_red);
    line.send("x20");
    ASSERT_TRUE(run_until([this] { return window.link().last_level().has_value(); }));
    expect_face("RS232_switch", light_grey);
    line.set_cts(true);
    expect_face("RS232_switch", green);
    // The focused key (ENTER, where the port switch left it) keeps its face beside the focus frame.
    expect_face("ENTER", orange);
}

// A switch that waits for a line that is gone must not look like a closed port: its face
// takes turns, a second each, between the closed port's pale green and the light grey.
TEST_P(LookTest, ThePortSwitchBlinksWhileItWaitsForTheLine)
{
    using std::chrono::milliseconds;
    line.vanish();
    QTest::mouseClick(get("RS232_switch"), Qt::LeftButton);
    ASSERT_EQ(window.link().line_state(), LineState::Waiting);
    for (const QColor& face : {pale_green, light_grey, pale_green, light_grey}) {
        expect_face("RS232_switch", face);
        loop.advance(milliseconds(999));
        expect_face("RS232_switch", face);
        loop.advance(milliseconds(1));
    }

    // The line comes back (without CTS): the face is the line's own again, and stays.
    line.reappear();
    loop.advance(milliseconds(1000));
    ASSERT_EQ(window.link().line_state(), LineState::Open);
    for (int second = 0; second < 3; ++second) {
        expect_face("RS232_switch", dark_red);
        loop.advance(milliseconds(1000));
    }

    // A click while waiting ends it: the steady pale green of a closed port.
    line.vanish();
    ASSERT_EQ(window.link().line_state(), LineState::Waiting);
    loop.advance(milliseconds(1000));
    expect_face("RS232_switch", light_grey);
    QTest::mouseClick(get("RS232_switch"), Qt::LeftButton);
    ASSERT_EQ(window.link().line_state(), LineState::Closed);
    for (int second = 0; second < 3; ++second) {
        expect_face("RS232_switch", pale_green);
        loop.advance(milliseconds(1000));
    }
}

// The classic system colours hold whatever the application's palette says.
TEST_P(LookTest, SystemColoursAreTheClassicOnes)
{
    EXPECT_EQ(get("Label1")->palette().color(QPalette::WindowText), white);
    EXPECT_EQ(get("Label1")->palette().color(QPalette::Window), black);
    EXPECT_EQ(get("Frame10")->palette().color(QPalette::WindowText), white);
    EXPECT_EQ(get("Call98")->palette().color(QPalette::Button), button_face);
    EXPECT_EQ(get("Call98")->palette().color(QPalette::ButtonText), black);
    EXPECT_EQ(get("DB_Stationsname")->palette().color(QPalette::Base), white);
    EXPECT_EQ(get("DB_Stationsname")->palette().color(QPalette::Text), black);
    expect_face("Call98", button_face);
}

// Popups of the window's controls are drawn in the window's look too.
TEST_P(LookTest, PopupsOfTheControlsHaveTheWindowsLook)
{
    auto* list = get<QComboBox>("Regelung");
    list->showPopup();
    QWidget* popup = list->view()->window();
    EXPECT_EQ(popup->style(), list->style());
    EXPECT_EQ(list->view()->style(), list->style());
    EXPECT_EQ(list->view()->palette().color(QPalette::Base), white);
    EXPECT_EQ(list->view()->palette().color(QPalette::Text), black);
    list->hidePopup();

    // A text box's menu is made at the right click, long after the window.
    auto* box = get("DB_Stationsname");
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &right_click);
    auto* menu = box->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->style(), box->style());
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(Styles, LookTest,
                         ::testing::Values(Look{"Windows", false}, Look{"Fusion", false}, Look{"Fusion", true},
                                           Look{"Windows", true}));

bool lit(const QColor& pixel) { return std::max({pixel.red(), pixel.green(), pixel.blue()}) > 64; }

// A frame's line runs through the middle of its caption, above the controls inside it.
TEST_F(PanelTest, FrameLinesRunThroughTheirCaptions)
{
    for (const char* name : {"Frame10", "Frame3", "Frame9", "Frame8", "Frame4", "Frame1", "Frame5", "Frame6",
                             "Frame7", "Frame11"}) {
        SCOPED_TRACE(name);
        QWidget* frame = get(name);
        const QImage shot = frame->grab().toImage();
        const int column = frame->width() - 4;
        int line_row = 0;
        while (line_row < shot.height() && !lit(shot.pixelColor(column, line_row)))
            ++line_row;
        const int caption_height = QFontMetrics(frame->font()).height();
        EXPECT_GT(line_row, 2);
        EXPECT_LT(line_row, caption_height - 2);
    }
}

// Every text box has the classic sunken border: shadowed above and left, lit below and right.
TEST_F(PanelTest, TextBoxesAreSunken)
{
    for (const char* name : {"QRG", "Channel", "DB_Stationsname", "DB_Frequenz", "DB_MOD", "DB_BW"}) {
        SCOPED_TRACE(name);
        QWidget* box = get(name);
        const QImage shot = box->grab().toImage();
        const int middle = box->height() / 2;
        EXPECT_EQ(shot.pixelColor(0, middle), button_shadow);
        EXPECT_EQ(shot.pixelColor(box->width() / 2, 0), button_shadow);
        EXPECT_EQ(shot.pixelColor(box->width() - 1, middle), white);
        EXPECT_EQ(shot.pixelColor(box->width() / 2, box->height() - 1), white);
    }
}

// The scale over the level bar is written from the label's top, so the bar hides none of it.
TEST_F(PanelTest, TheLevelBarHidesNoPartOfItsScale)
{
    QWidget* scale = get("Label1");
    QWidget* bar = get("Feldstaerke_Bar");
    bar->hide();
    const QImage shot = scale->grab().toImage();
    bar->show();
    int lowest_text = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (lit(shot.pixelColor(x, y)))
                lowest_text = y;
        }
    }
    ASSERT_GE(lowest_text, 0) << "no scale drawn";
    EXPECT_LT(scale->y() + lowest_text, bar->y());
}

// Below the last row the record-selector column is the selectors' grey, not the window's black.
TEST_F(PanelTest, TheRecordSelectorColumnIsGreyBelowTheLastRow)
{
    auto* grid = get("Tabelle");
    const QImage shot = grid->grab().toImage();
    const int column = 10;
    EXPECT_EQ(shot.pixelColor(column, grid->height() - 20), button_face);
}

// The focus decides what Enter does, so it is drawn before any Tab was pressed.
TEST_F(PanelTest, FocusIsDrawnWithoutTheKeyboardHavingMovedIt)
{
    auto* aktiv = get("DB_AKTIV");
    const QImage unfocused = aktiv->grab().toImage();
    aktiv->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(focused(), QStringLiteral("DB_AKTIV"));
    EXPECT_NE(aktiv->grab().toImage(), unfocused);
}

TEST_F(PanelTest, TheDefaultButtonIsDrawnWhereEnterGoes)
{
    const auto default_button = [this] {
        QStringList shown;
        for (auto* button : window.findChildren<QPushButton*>())
            if (button->isDefault())
                shown << button->objectName();
        return shown.join(u',');
    };
    EXPECT_EQ(default_button(), QStringLiteral("Store"));
    QTest::mouseClick(get("Zorvan_MOD_A1"), Qt::LeftButton);
    EXPECT_EQ(default_button(), QStringLiteral("ENTER"));
    QTest::mouseClick(get("Zorvan_LSB3K"), Qt::LeftButton);
    EXPECT_EQ(default_button(), QStringLiteral("Zorvan_LSB3K"));
    get("DB_AKTIV")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(default_button(), QStringLiteral("ENTER"));
    get("QRG")->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(default_button(), QStringLiteral("ENTER"));
}

void turn_wheel(QWidget* widget, int delta)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

TEST_F(PanelTest, AListTurnsWithTheWheelOnlyWhileItHasTheFocus)
{
    struct Case {
        const char* list;
        const char* command_after_one_notch_down;
    };
    for (const Case& c : {Case{"Step", "D01d0.01eC01"}, Case{"Regelung", "D01g5eC01"}}) {
        SCOPED_TRACE(c.list);
        settle();
        get("Store")->setFocus(Qt::OtherFocusReason);
        auto* list = get<QComboBox>(c.list);
        turn_wheel(list, -120);
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_FALSE(probe().command_pending());

        list->setFocus(Qt::MouseFocusReason);
        turn_wheel(list, -120);
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_EQ(probe().next_command(), QString::fromUtf8(c.command_after_one_notch_down));
        EXPECT_TRUE(probe().command_pending());
    }
}

TEST_F(PanelTest, TheWheelOverTheFrequencyDisplayStepsOneStepANotch)
{
    auto* display = get("Zorvan_Frequenz_Anzeige");
    settle();
    turn_wheel(display, 120);
    EXPECT_EQ(probe().next_command(), QStringLiteral("D01+C01"));
    EXPECT_TRUE(probe().command_pending());

    settle();
    turn_wheel(display, -60);
    EXPECT_FALSE(probe().command_pending()) << "half a notch is no step yet";
    turn_wheel(display, -60);
    EXPECT_EQ(probe().next_command(), QStringLiteral("D01-C01"));
    EXPECT_TRUE(probe().command_pending());
    EXPECT_EQ(focused(), QStringLiteral("ENTER"));
}

} // namespace
} // namespace zorvan
