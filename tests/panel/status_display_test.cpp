// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout_colours.h"
#include "panel_fixture.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>

namespace zorvan {
namespace {

// Counts the events of one kind an object receives (for the application: all objects).
class EventCounter : public QObject {
public:
    explicit EventCounter(QObject* target, QEvent::Type type = QEvent::Paint) : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Replies reach the display over the line, as the receiver sends them: the port is open
// and the console polls the level.
class StatusDisplayTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        report_status(frame(u'2', u'6'));
    }

    void status_frame(QChar mode, QChar bandwidth) { report_status(frame(mode, bandwidth)); }

    QString level_caption() { return get<QLabel>("Feldstaerke")->text(); }
    QString peak_caption() { return get<QGroupBox>("Frame2")->title(); }
    int bar() { return get<QProgressBar>("Feldstaerke_Bar")->value(); }

    // The key of each digit that is green, as a list ("" when none is).
    QString lit(const std::array<const char*, 8>& keys)
    {
        QString digits;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (get(keys[k])->palette().color(QPalette::Button) == green)
                digits += QString::number(k + 1);
        }
        return digits;
    }

    bool all_grey(const std::array<const char*, 8>& keys)
    {
        return std::all_of(keys.begin(), keys.end(),
                           [&](const char* key) { return get(key)->palette().color(QPalette::Button) == light_grey; });
    }
};

TEST_F(StatusDisplayTest, LevelsShowWithoutTrailingZerosAndThePeakHoldsTheHighest)
{
    struct Step {
        const char* reply;
        const char* level;
        const char* peak;
        int bar;
    };
    const Step steps[] = {
        {"x20", "40", "40 dBµV Max", 40},
        {"x31", "62", "62 dBµV Max", 62},
        {"x 4", "8", "62 dBµV Max", 8},
        {"x63", "TX", "62 dBµV Max", 126},   // transmitting: the peak stays
        {"x 4", "8", "00 dBµV Max", 8},      // the first level after TX resets it
        {"x00", "0", "00 dBµV Max", 0},      // 0 does not beat the reset peak of 0
        {"x.9", "1.8", "1.8 dBµV Max", 2},
        {"x-5", "-10", "1.8 dBµV Max", 0},   // the bar keeps to its range
        {"x99", "TX", "1.8 dBµV Max", 126},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.reply);
        level_reply(step.reply);
        EXPECT_EQ(level_caption(), QString::fromUtf8(step.level));
        EXPECT_EQ(peak_caption(), QString::fromUtf8(step.peak));
        EXPECT_EQ(bar(), step.bar);
    }
}

TEST_F(StatusDisplayTest, ThePeakResetsAtTheHundredthReplyThatDoesNotBeatIt)
{
    level_reply("x20");
    for (int i = 1; i < 100; ++i)
        level_reply("x 4");
    EXPECT_EQ(peak_caption(), QStringLiteral("40 dBµV Max"));
    level_reply("x 4");
    EXPECT_EQ(peak_caption(), QStringLiteral("00 dBµV Max"));
    level_reply("x 4");
    EXPECT_EQ(peak_caption(), QStringLiteral("8 dBµV Max"));
}

TEST_F(StatusDisplayTest, AClickOnTheLevelResetsThePeakUnlessTheNextLevelBeatsIt)
{
    level_reply("x20");
    QTest::mouseClick(get("Feldstaerke"), Qt::LeftButton);
    EXPECT_EQ(peak_caption(), QStringLiteral("40 dBµV Max")); // nothing until the next reply
    level_reply("x 4");
    EXPECT_EQ(peak_caption(), QStringLiteral("00 dBµV Max"));

    level_reply("x20");
    QTest::mouseClick(get("Feldstaerke"), Qt::LeftButton);
    level_reply("x30");
    EXPECT_EQ(peak_caption(), QStringLiteral("60 dBµV Max"));
}

// Each reading's bar, readout and peak caption reach the screen in one deferred paint,
// and readings that come faster than a frame paint once, with the latest values.
TEST_F(StatusDisplayTest, LevelReadingsPaintTogetherAtMostOnceAFrame)
{
    // The readout and the bar keep each face once they have shown it, which takes one
    // more paint of their own; shown once before, with the peak reset by a click on the
    // readout, the faces below are kept.
    for (const char* reply : {"x20", "x31", "x 4"}) {
        level_reply(reply);
        loop.advance(StatusDisplay::frame_interval);
        QCoreApplication::processEvents(); // the paint
        QCoreApplication::processEvents(); // the face kept
    }
    QTest::mouseClick(get("Feldstaerke"), Qt::LeftButton);
    level_reply("x 4");
    ASSERT_EQ(peak_caption(), QStringLiteral("00 dBµV Max"));
    loop.advance(StatusDisplay::frame_interval);
    QCoreApplication::processEvents();
    EventCounter bar_paints(get("Feldstaerke_Bar"));
    EventCounter level_paints(get("Feldstaerke"));
    EventCounter peak_paints(get("Frame2"));
    const auto paints = [&] {
        return std::array{bar_paints.count, level_paints.count, peak_paints.count};
    };

    level_reply("x20");
    EXPECT_EQ(paints(), (std::array{0, 0, 0})) << "nothing paints while the reply is handled";
    QCoreApplication::processEvents();
    EXPECT_EQ(paints(), (std::array{1, 1, 1}));

    level_reply("x31");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints(), (std::array{1, 1, 1})) << "within a frame of the last paint";
    loop.advance(StatusDisplay::frame_interval);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints(), (std::array{2, 2, 2}));
    EXPECT_EQ(bar(), 62);

    // A reading that changes nothing asks for no paint.
    loop.advance(StatusDisplay::frame_interval);
    level_reply("x31");
    QCoreApplication::processEvents();
    EXPECT_EQ(paints(), (std::array{2, 2, 2}));
}

// The readout, the bar and the peak frame show their kept faces exactly as a plain label,
// bar and frame paint them: for every level, the first time (painted as usual) and again
// (a kept face).
TEST_F(StatusDisplayTest, KeptFacesLookAsTheWidgetsPaintThem)
{
    auto* bar = get<QProgressBar>("Feldstaerke_Bar");
    QProgressBar plain_bar;
    plain_bar.setStyle(bar->style());
    plain_bar.setPalette(bar->palette());
    plain_bar.setRange(bar->minimum(), bar->maximum());
    plain_bar.setTextVisible(false);
    plain_bar.setAttribute(Qt::WA_OpaquePaintEvent);
    plain_bar.setFixedSize(bar->size());

    auto* readout = get<QLabel>("Feldstaerke");
    QLabel plain_readout;
    plain_readout.setStyle(readout->style());
    plain_readout.setPalette(readout->palette());
    plain_readout.setFont(readout->font());
    plain_readout.setAlignment(readout->alignment());
    plain_readout.setAutoFillBackground(true);
    plain_readout.setFixedSize(readout->size());

    auto* peak = get<QGroupBox>("Frame2");
    QGroupBox plain_peak;
    plain_peak.setStyle(peak->style());
    plain_peak.setPalette(peak->palette());
    plain_peak.setFont(peak->font());
    plain_peak.setAutoFillBackground(true);
    plain_peak.setFixedSize(peak->size());
    // The frame alone, without the readout in it.
    const auto alone = [](QWidget* widget) {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, {}, {}, QWidget::DrawWindowBackground);
        return image;
    };

    for (int round = 0; round < 2; ++round) {
        for (int level = 0; level <= 63; ++level) {
            const QByteArray reply = "x" + QByteArray::number(level).rightJustified(2, ' ');
            level_reply(reply.constData());
            loop.advance(StatusDisplay::frame_interval);
            QCoreApplication::processEvents();
            plain_bar.setValue(bar->value());
            plain_readout.setText(readout->text());
            ASSERT_EQ(bar->grab().toImage(), plain_bar.grab().toImage()) << "bar at " << bar->value();
            ASSERT_EQ(readout->grab().toImage(), plain_readout.grab().toImage()) << "readout " << readout->text().toStdString();
            plain_peak.setTitle(peak->title());
            ASSERT_EQ(alone(peak), alone(&plain_peak)) << "peak " << peak->title().toStdString();
        }
    }

    // A face due to be kept while the next reading's paint is held: "1" is painted and
    // due to be kept when "1.2" comes within the frame; both then show as painted.
    const auto same_as_plain = [&] {
        plain_readout.setText(readout->text());
        return readout->grab().toImage() == plain_readout.grab().toImage();
    };
    loop.advance(StatusDisplay::frame_interval);
    level_reply("x.5");
    QCoreApplication::processEvents();
    level_reply("x.6");
    QCoreApplication::processEvents();
    loop.advance(StatusDisplay::frame_interval);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(level_caption(), QStringLiteral("1.2"));
    EXPECT_TRUE(same_as_plain());
    loop.advance(StatusDisplay::frame_interval);
    level_reply("x.5");
    QCoreApplication::processEvents();
    EXPECT_EQ(level_caption(), QStringLiteral("1"));
    EXPECT_TRUE(same_as_plain());

    // A new palette drops the kept faces: the readout is painted as usual again, over its
    // new background, until it keeps a face of the new look.
    QPalette blue = readout->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    readout->setPalette(blue);
    plain_readout.setPalette(blue);
    EXPECT_TRUE(same_as_plain());
}

// Where each widget was asked to paint, as one rectangle (empty: not at all).
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* target) { target->installEventFilter(this); }
    QRect area;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            area |= static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
};

// A reading repaints the bar's changed columns, the readout's changed digits and the peak's
// caption, not the whole bar or readout, the frames around them or the window. The first
// caption moves the peak frame's top line down to its middle: that once, the whole frame is
// repainted.
TEST_F(StatusDisplayTest, AReadingRepaintsOnlyThePixelsItChanges)
{
    auto* bar = get<QProgressBar>("Feldstaerke_Bar");
    auto* peak = get<QGroupBox>("Frame2");
    ASSERT_TRUE(peak_caption().isEmpty());
    window.repaint();
    const auto reading = [&](const char* reply) {
        level_reply(reply);
        loop.advance(StatusDisplay::frame_interval);
        QCoreApplication::processEvents();
    };
    {
        PaintedArea first_caption(peak);
        reading("x 4");
        ASSERT_EQ(peak_caption(), QStringLiteral("8 dBµV Max"));
        EXPECT_EQ(first_caption.area.width(), peak->width());
        EXPECT_GT(first_caption.area.height(), peak->height() / 2) << "the frame's sides down from its old top line";
    }
    reading("x20");

    // 44 dBµV, a new peak. The reply draws the readout's new face into the faces it
    // keeps, off the screen; what reaches the screen is painted after it.
    level_reply("x22");
    PaintedArea bar_area(bar);
    PaintedArea readout_area(get("Feldstaerke"));
    PaintedArea peak_area(peak);
    PaintedArea receiver_area(get("Frame10"));
    PaintedArea window_area(&window);
    loop.advance(StatusDisplay::frame_interval);
    QCoreApplication::processEvents();
    ASSERT_EQ(peak_caption(), QStringLiteral("44 dBµV Max"));
    EXPECT_GT(bar_area.area.width(), 0);
    EXPECT_LT(bar_area.area.width(), bar->width() / 10) << "the columns from 40 to 44 of 126";
    EXPECT_FALSE(readout_area.area.isEmpty());
    EXPECT_LT(readout_area.area.width(), get("Feldstaerke")->width() / 2) << "the 0 of 40 that became 4, not the 4 before it";
    EXPECT_FALSE(peak_area.area.isEmpty());
    EXPECT_FALSE(peak_area.area.intersects(get("Feldstaerke")->geometry())) << "the caption, not the frame's readout";
    EXPECT_TRUE(receiver_area.area.isEmpty());
    EXPECT_TRUE(window_area.area.isEmpty());
}

// The few pixels each reading repaints leave the screen as the whole window draws itself:
// after readings that change digits, their count, the peak's caption and the bar, first
// shown and then again from kept faces.
TEST_F(StatusDisplayTest, RepaintedPartsAddUpToTheWholePanel)
{
    const auto image = [](const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); };
    for (int round = 0; round < 2; ++round) {
        for (const char* reply : {"x 4", "x20", "x22", "x.9", "x31", "x63", "x 4", "x-5", "x11", "x22", "x 4"}) {
            level_reply(reply);
            loop.advance(StatusDisplay::frame_interval);
            QCoreApplication::processEvents();
            const QImage on_screen = image(window.screen()->grabWindow(window.winId()));
            ASSERT_EQ(on_screen, image(window.grab())) << "after " << reply << ": level " << level_caption().toStdString()
                                                       << ", peak " << peak_caption().toStdString();
        }
    }
}

// A new readout text, many times a second, must not make the panel lay itself out again.
TEST_F(StatusDisplayTest, LevelReadingsAskForNoNewLayout)
{
    EventCounter layouts(QCoreApplication::instance(), QEvent::LayoutRequest);
    for (const char* reply : {"x20", "x31", "x 4", "x63", "x 4"}) {
        level_reply(reply);
        loop.advance(StatusDisplay::frame_interval);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(level_caption(), QStringLiteral("8"));
    EXPECT_EQ(layouts.count, 0);
}

TEST_F(StatusDisplayTest, AStatusFrameShowsTheFrequencyAndLightsItsKeys)
{
    status_frame(u'1', u'5');
    EXPECT_EQ(get<QLabel>("Zorvan_Frequenz_Anzeige")->text(), QStringLiteral("150   09450.00"));
    EXPECT_EQ(lit(mode_keys), QStringLiteral("1"));
    EXPECT_EQ(lit(bandwidth_keys), QStringLiteral("5"));
    for (std::size_t k = 1; k < mode_keys.size(); ++k)
        EXPECT_EQ(get(mode_keys[k])->palette().color(QPalette::Button), light_grey) << mode_keys[k];

    status_frame(u'8', u'8');
    EXPECT_EQ(lit(mode_keys), QStringLiteral("8"));
    EXPECT_EQ(lit(bandwidth_keys), QStringLiteral("8"));

    // Digits outside 1 ... 8 change no key, except a mode "9", which greys them all.
    status_frame(u'0', u'0');
    EXPECT_EQ(lit(mode_keys), QStringLiteral("8"));
    EXPECT_EQ(lit(bandwidth_keys), QStringLiteral("8"));
    status_frame(u'9', u'9');
    EXPECT_TRUE(all_grey(mode_keys));
    EXPECT_EQ(lit(bandwidth_keys), QStringLiteral("8"));
}

} // namespace
} // namespace zorvan
