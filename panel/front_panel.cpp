#include "front_panel.h"

#include "fonts.h"
#include "logo.h"
#include "twips.h"
#include "widget_colours.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace zorvan {

namespace {

enum class Kind { Frame, Label, Picture, Button, GraphicalButton, CheckButton, TextBox, DropDown, Bar, Grid };

enum class Face { Inherited, SansSerif975, Arial1425, Arial1425Bold, Arial1575, Display18, Display24, Display36 };

// A colour as the layout gives it: a fixed &HBBGGRR value, a role of the desktop's
// palette, or none (the widget keeps what it inherits).
struct Paint {
    enum class From { None, Fixed, Desktop };
    From from = From::None;
    std::uint32_t bbggrr = 0;
    QPalette::ColorRole role = QPalette::NoRole;
};

constexpr Paint fixed(std::uint32_t bbggrr) { return {Paint::From::Fixed, bbggrr, QPalette::NoRole}; }
constexpr Paint desktop(QPalette::ColorRole role) { return {Paint::From::Desktop, 0, role}; }

constexpr Paint black = fixed(0x000000);
constexpr Paint white = fixed(0xFFFFFF);
// The desktop colours by their roles on the original desktop.
constexpr Paint highlight_text = desktop(QPalette::HighlightedText);
constexpr Paint window_background = desktop(QPalette::Base);
constexpr Paint window_text = desktop(QPalette::Text);
constexpr Paint menu_text = desktop(QPalette::WindowText);
constexpr Paint active_border = desktop(QPalette::Button);

constexpr int no_tab = -1;

struct ControlRow {
    const char* name;
    Kind kind;
    const char* parent = nullptr; // the window
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const char* text = "";
    int tab = no_tab;
    bool tab_stop = true;
    Face face = Face::Inherited;
    Qt::Alignment align = {};
    Paint fore = {};
    Paint back = {};
    const char* tooltip = nullptr;
    bool enabled = true;
    int index = -1; // element of a control array
    std::span<const char* const> items = {};
};

constexpr std::array<const char*, 10> step_items{"0.01", "0.05", "0.10", "0.25", "0.50",
                                                 "1.00", "2.50", "5.00", "9.00", "10.00"};
constexpr std::array<const char*, 5> regelung_items{"Hand", "Hand/Schnell", "Hand/Langsam", "Schnell", "Langsam"};

constexpr std::array<const char*, 8> mode_key_texts{"A1", "A3", "R3", "J3", "Br8", "B8", "F0", "F+"};
constexpr std::array<int, 8> mode_key_tabs{31, 30, 29, 28, 27, 24, 26, 25};
constexpr std::array<const char*, 8> bandwidth_key_texts{"150", "400", "750", "1750", "3100", "6000", "3000+", "3000-"};
constexpr std::array<int, 8> bandwidth_key_tabs{39, 38, 37, 36, 35, 34, 33, 32};

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment right_aligned = Qt::AlignRight | Qt::AlignVCenter;

std::vector<ControlRow> receiver_section()
{
    return {
        {.name = "Frame10", .kind = Kind::Frame, .left = 120, .top = 0, .width = 9195, .height = 3555,
         .text = "Zorvan     COM1  2400Bd 7e2", .tab = 0, .face = Face::SansSerif975,
         .fore = window_background, .back = black},
        {.name = "Frame3", .kind = Kind::Frame, .parent = "Frame10", .left = 120, .top = 240, .width = 5295,
         .height = 1095, .text = "Empfangsfrequenz", .tab = 10, .fore = white, .back = black},
        {.name = "Zorvan_Frequenz_Anzeige", .kind = Kind::Label, .parent = "Frame3", .left = 120, .top = 240,
         .width = 4935, .height = 735, .text = "Zorvan", .tab = 11, .face = Face::Display36, .align = centred,
         .fore = fixed(0xFFFF), .back = black},
        {.name = "Frame2", .kind = Kind::Frame, .parent = "Frame10", .left = 5520, .top = 240, .width = 1455,
         .height = 1095, .tab = 14, .fore = white, .back = black},
        {.name = "Feldstaerke", .kind = Kind::Label, .parent = "Frame2", .left = 120, .top = 240, .width = 1215,
         .height = 735, .text = "OFF", .tab = 15, .face = Face::Display36, .align = centred, .fore = fixed(0xFF),
         .back = black},
        {.name = "Frame9", .kind = Kind::Frame, .left = 7200, .top = 240, .width = 930, .height = 3135,
         .text = "Mod", .tab = 23, .fore = highlight_text, .back = black},
        {.name = "Frame8", .kind = Kind::Frame, .parent = "Frame10", .left = 8100, .top = 240, .width = 930,
         .height = 3135, .text = "BW", .tab = 22, .fore = highlight_text, .back = black},
        {.name = "Label1", .kind = Kind::Label, .parent = "Frame10", .left = 120, .top = 1320, .width = 7095,
         .height = 375,
         .text = "S1 2 3  4  5  6  7  8  9    +10      20      30     40     50      60    70     80    90dB",
         .tab = 58, .fore = highlight_text, .back = window_text},
        {.name = "Feldstaerke_Bar", .kind = Kind::Bar, .parent = "Frame10", .left = 120, .top = 1560,
         .width = 6855, .height = 135, .tab = 57},
        {.name = "Frame4", .kind = Kind::Frame, .parent = "Frame10", .left = 120, .top = 1680, .width = 3135,
         .height = 855, .text = "Frequenzeingabe", .tab = 12, .fore = white, .back = black},
        {.name = "QRG", .kind = Kind::TextBox, .parent = "Frame4", .left = 120, .top = 240, .width = 1935,
         .height = 495, .tab = 60, .face = Face::Display24, .align = right_aligned, .fore = fixed(0xC0),
         .back = window_text},
        {.name = "ENTER", .kind = Kind::GraphicalButton, .parent = "Frame4", .left = 2280, .top = 240,
         .width = 700, .height = 500, .text = "E", .tab = 13, .back = fixed(0x40C0)},
        {.name = "Frame1", .kind = Kind::Frame, .parent = "Frame10", .left = 3360, .top = 1680, .width = 975,
         .height = 855, .text = " RS232 ", .tab = 16, .face = Face::SansSerif975, .fore = white, .back = black},
        {.name = "RS232_switch", .kind = Kind::GraphicalButton, .parent = "Frame1", .left = 120, .top = 240,
         .width = 735, .height = 495, .text = "@", .tab = 17, .face = Face::Display24,
         .tooltip = "Öffnet/Schliesst die COM-Ports"},
        {.name = "Frame5", .kind = Kind::Frame, .parent = "Frame10", .left = 4440, .top = 1680, .width = 2535,
         .height = 1695, .text = "Kanal", .tab = 1, .fore = white, .back = black},
        {.name = "CH_MINUS", .kind = Kind::Button, .parent = "Frame5", .left = 120, .top = 240, .width = 700,
         .height = 500, .text = "-", .tab = 7},
        {.name = "Channel", .kind = Kind::TextBox, .parent = "Frame5", .left = 960, .top = 240, .width = 615,
         .height = 480, .tab = 53, .face = Face::Display18, .align = centred, .fore = fixed(0xFF),
         .back = menu_text},
        {.name = "CH_PLUS", .kind = Kind::Button, .parent = "Frame5", .left = 1680, .top = 240, .width = 700,
         .height = 500, .text = "+", .tab = 6},
        {.name = "Store", .kind = Kind::Button, .parent = "Frame5", .left = 120, .top = 790, .width = 700,
         .height = 345, .text = "&Store", .tab = 2},
        {.name = "Ulmat", .kind = Kind::Picture, .parent = "Frame5", .left = 885, .top = 790, .width = 705,
         .height = 345, .tooltip = "Ulmat-Power!"},
        {.name = "Call", .kind = Kind::Button, .parent = "Frame5", .left = 1680, .top = 790, .width = 700,
         .height = 345, .text = "Call", .tab = 3},
        {.name = "Call99", .kind = Kind::GraphicalButton, .parent = "Frame5", .left = 120, .top = 1200,
         .width = 1050, .height = 375, .text = "&Call 99", .tab = 4, .back = fixed(0xC0)},
        {.name = "Call98", .kind = Kind::Button, .parent = "Frame5", .left = 1320, .top = 1200, .width = 1050,
         .height = 375, .text = "Call 98", .tab = 5},
        {.name = "Frame6", .kind = Kind::Frame, .parent = "Frame10", .left = 120, .top = 2520, .width = 2175,
         .height = 855, .text = "Frequenzschritt", .tab = 18, .fore = white, .back = black},
        {.name = "down", .kind = Kind::Button, .parent = "Frame6", .left = 120, .top = 360, .width = 360,
         .height = 360, .text = "-", .tab = 19, .face = Face::Arial1575},
        {.name = "Step", .kind = Kind::DropDown, .parent = "Frame6", .left = 600, .top = 360, .width = 975,
         .height = 360, .tab = 20, .back = active_border, .items = step_items},
        {.name = "up", .kind = Kind::Button, .parent = "Frame6", .left = 1680, .top = 360, .width = 360,
         .height = 360, .text = "+", .tab = 21, .face = Face::Arial1575},
        {.name = "Frame7", .kind = Kind::Frame, .parent = "Frame10", .left = 2400, .top = 2520, .width = 1935,
         .height = 855, .text = "Regelung", .tab = 8, .face = Face::SansSerif975, .fore = white, .back = black},
        {.name = "Regelung", .kind = Kind::DropDown, .parent = "Frame7", .left = 120, .top = 360, .width = 1695,
         .height = 360, .tab = 9, .back = active_border, .items = regelung_items},
    };
}

void append_keys(std::vector<ControlRow>& rows, const char* frame, const std::array<const char*, 8>& names,
                 const std::array<const char*, 8>& texts, const std::array<int, 8>& tabs)
{
    for (std::size_t k = 0; k < names.size(); ++k) {
        rows.push_back({.name = names[k], .kind = Kind::GraphicalButton, .parent = frame, .left = 120,
                         .top = 240 + 360 * static_cast<int>(k), .width = 700, .height = 315, .text = texts[k],
                         .tab = tabs[k], .face = Face::SansSerif975});
    }
}

std::vector<ControlRow> database_section()
{
    return {
        {.name = "Frame11", .kind = Kind::Frame, .left = 120, .top = 3600, .width = 9195, .height = 6855,
         .text = "Datenbank", .tab = 40, .fore = white, .back = black},
        {.name = "DB_Stationsname", .kind = Kind::TextBox, .parent = "Frame11", .left = 120, .top = 240,
         .width = 6375, .height = 400, .tab = 44, .face = Face::Arial1425Bold},
        {.name = "DB_Frequenz", .kind = Kind::TextBox, .parent = "Frame11", .left = 6600, .top = 240,
         .width = 1575, .height = 400, .tab = 45, .face = Face::Arial1425, .align = right_aligned},
        {.name = "DB_MOD", .kind = Kind::TextBox, .parent = "Frame11", .left = 8280, .top = 240, .width = 375,
         .height = 400, .tab = 47, .face = Face::Arial1425, .align = centred},
        {.name = "DB_BW", .kind = Kind::TextBox, .parent = "Frame11", .left = 8760, .top = 240, .width = 375,
         .height = 400, .tab = 46, .face = Face::Arial1425, .align = centred},
        {.name = "deldate", .kind = Kind::Button, .parent = "Frame11", .left = 120, .top = 720, .width = 1300,
         .height = 300, .text = "Löschen", .tab = 49, .tab_stop = false},
        {.name = "newdate", .kind = Kind::Button, .parent = "Frame11", .left = 1680, .top = 720, .width = 1300,
         .height = 300, .text = "Neu", .tab = 50, .tab_stop = false},
        {.name = "neu_vom_rx", .kind = Kind::Button, .parent = "Frame11", .left = 3240, .top = 720,
         .width = 1545, .height = 300, .text = "Vom Empfänger", .tab = 59, .tab_stop = false},
        {.name = "suchen", .kind = Kind::Button, .parent = "Frame11", .left = 5040, .top = 720, .width = 1575,
         .height = 300, .text = "Suchen", .tab = 55},
        {.name = "DB_AKTIV", .kind = Kind::CheckButton, .parent = "Frame11", .left = 7440, .top = 720,
         .width = 1695, .height = 300, .text = "Datenbank aktiv", .tab = 54, .tab_stop = false,
         .tooltip = "Gedrückt: Daten werden an den Zorvan gesendet"},
        {.name = "dummybutton1_0", .kind = Kind::Button, .parent = "Frame11", .left = 130, .top = 1080,
         .width = 320, .height = 270, .tab = 52, .tab_stop = false, .enabled = false, .index = 0},
        {.name = "stationsort", .kind = Kind::Button, .parent = "Frame11", .left = 450, .top = 1080,
         .width = 6250, .height = 270, .text = "Stationsname", .tab = 51, .tab_stop = false},
        {.name = "Tabelle", .kind = Kind::Grid, .parent = "Frame11", .left = 120, .top = 1320, .width = 9015,
         .height = 5415, .tab = 48},
        {.name = "QRGsort", .kind = Kind::Button, .left = 6830, .top = 4680, .width = 1600, .height = 270,
         .text = "Frequenz (KHz)", .tab = 41, .tab_stop = false},
        {.name = "dummybutton1_1", .kind = Kind::Button, .left = 8430, .top = 4680, .width = 300, .height = 270,
         .text = "M", .tab = 42, .tab_stop = false, .index = 1},
        {.name = "dummybutton1_2", .kind = Kind::Button, .left = 8730, .top = 4680, .width = 300, .height = 270,
         .text = "B", .tab = 43, .tab_stop = false, .index = 2},
        {.name = "dummybutton1_3", .kind = Kind::Button, .left = 9030, .top = 4680, .width = 230, .height = 270,
         .tab = 56, .tab_stop = false, .enabled = false, .index = 3},
        {.name = "imgSort_1", .kind = Kind::Picture, .left = 8160, .top = 6120, .width = 1200, .height = 480,
         .index = 1},
    };
}

// Every control in creation order: a container before what it holds, and the window's
// own controls that stand over a frame after that frame.
std::vector<ControlRow> front_panel_controls()
{
    auto rows = receiver_section();
    append_keys(rows, "Frame9", mode_key_names, mode_key_texts, mode_key_tabs);
    append_keys(rows, "Frame8", bandwidth_key_names, bandwidth_key_texts, bandwidth_key_tabs);
    const auto database = database_section();
    rows.insert(rows.end(), database.begin(), database.end());
    return rows;
}

QFont font_of(Face face, const QFont& inherited)
{
    switch (face) {
    case Face::SansSerif975:
        return sans_serif_font(9.75);
    case Face::Arial1425:
        return arial_font(14.25);
    case Face::Arial1425Bold:
        return arial_font(14.25, true);
    case Face::Arial1575:
        return arial_font(15.75);
    case Face::Display18:
        return display_font(18);
    case Face::Display24:
        return display_font(24);
    case Face::Display36:
        return display_font(36);
    case Face::Inherited:
        break;
    }
    return inherited;
}

QWidget* make_widget(const ControlRow& row, QWidget* parent)
{
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Frame:
        return new QGroupBox(text, parent);
    case Kind::Label:
        return new QLabel(text, parent);
    case Kind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setScaledContents(true);
        return picture;
    }
    case Kind::Button:
    case Kind::GraphicalButton:
        return new QPushButton(text, parent);
    case Kind::CheckButton: {
        auto* button = new QPushButton(text, parent);
        button->setCheckable(true);
        button->setChecked(true);
        return button;
    }
    case Kind::TextBox:
        return new QLineEdit(text, parent);
    case Kind::DropDown:
        return new QComboBox(parent);
    case Kind::Bar:
        return new QProgressBar(parent);
    case Kind::Grid:
        break;
    }
    return new QTableView(parent);
}

// Which palette roles a kind draws its text and its back with.
std::pair<QPalette::ColorRole, QPalette::ColorRole> roles_of(Kind kind)
{
    switch (kind) {
    case Kind::Button:
    case Kind::GraphicalButton:
    case Kind::CheckButton:
    case Kind::DropDown:
        return {QPalette::ButtonText, QPalette::Button};
    case Kind::TextBox:
    case Kind::Grid:
        return {QPalette::Text, QPalette::Base};
    default:
        break;
    }
    return {QPalette::WindowText, QPalette::Window};
}

QColor colour_of(const Paint& paint)
{
    if (paint.from == Paint::From::Fixed)
        return QColor(from_bbggrr(paint.bbggrr));
    return QPalette().color(paint.role);
}

void dress(QWidget& widget, const ControlRow& row)
{
    widget.setFont(font_of(row.face, widget.font()));
    const auto [fore_role, back_role] = roles_of(row.kind);
    if (row.fore.from != Paint::From::None)
        set_role_colour(widget, fore_role, colour_of(row.fore));
    if (row.back.from != Paint::From::None) {
        set_role_colour(widget, back_role, colour_of(row.back));
        if (back_role == QPalette::Window)
            widget.setAutoFillBackground(true);
    }
    if (row.tooltip)
        widget.setToolTip(QString::fromUtf8(row.tooltip));
    widget.setEnabled(row.enabled);
    if (row.index >= 0)
        widget.setProperty("index", row.index);
}

void set_alignment(QWidget& widget, Qt::Alignment align)
{
    if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setAlignment(align);
    else if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        edit->setAlignment(align);
}

void set_focus_policy(QWidget& widget, const ControlRow& row)
{
    switch (row.kind) {
    case Kind::Frame:
    case Kind::Label:
    case Kind::Picture:
    case Kind::Bar:
        widget.setFocusPolicy(Qt::NoFocus);
        return;
    default:
        break;
    }
    widget.setFocusPolicy(row.tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void finish_kind(QWidget& widget, const ControlRow& row)
{
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        for (const char* item : row.items)
            combo->addItem(QString::fromUtf8(item));
        combo->setCurrentIndex(-1);
    } else if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
        bar->setRange(0, 126);
        bar->setValue(0);
        bar->setTextVisible(false);
    } else if (auto* grid = qobject_cast<QTableView*>(&widget)) {
        // The header buttons above stand in for the grid's own column headers.
        grid->horizontalHeader()->hide();
        // Tab leaves the grid for the next control instead of walking its cells.
        grid->setTabKeyNavigation(false);
        grid->verticalHeader()->setFixedWidth(px(450) - px(120) - grid->frameWidth());
    }
}

// The segment face is wider than the display face the sizes were chosen for; the
// display controls shrink it until their widest text fits.
struct WidestText {
    const char* name;
    const char* text;
};

constexpr std::array<WidestText, 4> widest_texts{{
    {"Zorvan_Frequenz_Anzeige", "888   88888.88"},
    {"Feldstaerke", "888"},
    {"QRG", "88888.88"},
    {"Channel", "88"},
}};

void fit_font(QWidget& widget, const QString& widest)
{
    constexpr double smallest_points = 6.0;
    constexpr int margin = 6;
    QFont font = widget.font();
    const int room = widget.width() - margin;
    while (font.pointSizeF() > smallest_points && QFontMetrics(font).horizontalAdvance(widest) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget.setFont(font);
}

void set_tab_order(QWidget& window, const std::vector<ControlRow>& rows)
{
    std::vector<std::pair<int, QWidget*>> order;
    for (const auto& row : rows) {
        auto* widget = window.findChild<QWidget*>(QString::fromUtf8(row.name));
        if (row.tab != no_tab && widget->focusPolicy() != Qt::NoFocus)
            order.emplace_back(row.tab, widget);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

} // namespace

void build_front_panel(QWidget& window, const ColourSet& colours)
{
    const auto rows = front_panel_controls();
    for (const auto& row : rows) {
        QWidget* parent = row.parent ? window.findChild<QWidget*>(QString::fromUtf8(row.parent)) : &window;
        QWidget* widget = make_widget(row, parent);
        widget->setObjectName(QString::fromUtf8(row.name));
        widget->setGeometry(twips_rect(row.left, row.top, row.width, row.height));
        dress(*widget, row);
        if (row.align)
            set_alignment(*widget, row.align);
        set_focus_policy(*widget, row);
        finish_kind(*widget, row);
    }
    set_tab_order(window, rows);
    for (const auto& [name, text] : widest_texts)
        fit_font(*window.findChild<QWidget*>(QString::fromUtf8(name)), QString::fromUtf8(text));

    auto* logo = window.findChild<QLabel*>(QStringLiteral("Ulmat"));
    logo->setFrameStyle(QFrame::Box | QFrame::Plain);
    logo->setPixmap(ulmat_logo(logo->size()));
    // An empty picture: it lies beneath the frames, as a windowless image would.
    window.findChild<QWidget*>(QStringLiteral("imgSort_1"))->lower();
    set_button_colour(*window.findChild<QWidget*>(QStringLiteral("RS232_switch")), colours.color_port_closed);
}

} // namespace zorvan
