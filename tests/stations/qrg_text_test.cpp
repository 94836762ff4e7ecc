#include "qrg_text.h"

#include <gtest/gtest.h>

namespace zorvan {
namespace {

TEST(QrgText, ShowsTwoDecimalsWithACommaAndNoGrouping)
{
    EXPECT_EQ(format_qrg(9450.0), QStringLiteral("9450,00"));
    EXPECT_EQ(format_qrg(9450.5), QStringLiteral("9450,50"));
    EXPECT_EQ(format_qrg(15.005), QStringLiteral("15,01"));
    EXPECT_EQ(format_qrg(0.0), QStringLiteral("0,00"));
    EXPECT_EQ(format_qrg(29999.99), QStringLiteral("29999,99"));
}

TEST(QrgText, ReadsCommaOrPointAndRefusesWhatIsNoNumber)
{
    const struct {
        const char* typed;
        std::optional<double> khz;
    } cases[] = {
        {"09450,00", 9450.0}, {"9450,5", 9450.5}, {"9450.5", 9450.5}, {" 7100 ", 7100.0},
        {"", std::nullopt}, {"abc", std::nullopt}, {"94x0", std::nullopt}, {"9.450,50", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parse_qrg(QString::fromLatin1(c.typed)), c.khz);
    }
}

} // namespace
} // namespace zorvan
