#include "fake_serial_port.h"
#include "modem_line.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;
using Holder = ModemLine::Holder;

namespace {

struct ClaimCase {
    Holder first;
    Holder second;
    bool granted;
};

void PrintTo(const ClaimCase& c, std::ostream* os) {
    *os << ModemLine::holderName(c.first).toStdString() << ", then "
        << ModemLine::holderName(c.second).toStdString();
}

class ModemLineClaims : public ::testing::TestWithParam<ClaimCase> {};

// The first holder opens the port; the second claim is granted only where
// the check tick takes over the operator's terminal, and a refused claimer
// can neither open, write to nor close the port.
TEST_P(ModemLineClaims, SecondClaimIsRefusedWithTheHolderNamed) {
    const ClaimCase c = GetParam();
    auto fake = std::make_shared<test::FakeLine>();
    int portsMade = 0;
    ModemLine line([&](QObject* parent) {
        ++portsMade;
        return test::fakeFactory(fake)(parent);
    });
    SerialSettings settings;
    settings.portName = "/dev/ttyFAKE";
    ASSERT_TRUE(line.claim(c.first));
    ASSERT_TRUE(line.open(c.first, settings));

    EXPECT_EQ(line.claim(c.second), c.granted);
    if (c.granted) {
        EXPECT_EQ(line.holder(), c.second);
        EXPECT_TRUE(line.write(c.second, "at\r\n"));
    } else {
        EXPECT_EQ(line.holder(), c.first);
        const QString expected =
            QStringLiteral("The modem line /dev/ttyFAKE is in use by %1; %2 cannot have it now")
                .arg(ModemLine::holderName(c.first), ModemLine::holderName(c.second));
        EXPECT_EQ(line.errorString(), expected);
        EXPECT_FALSE(line.open(c.second, settings));
        EXPECT_FALSE(line.write(c.second, "at\r\n"));
        EXPECT_TRUE(line.errorString().contains(ModemLine::holderName(c.first)));
        line.close(c.second);
        EXPECT_TRUE(line.isOpen());
        EXPECT_TRUE(fake->writes.isEmpty());
    }
    EXPECT_EQ(fake->events.count("open"), 1) << "the device is opened once";
    EXPECT_EQ(portsMade, 1);

    // Once given up, the line goes to the next claimer.
    line.release(line.holder());
    EXPECT_EQ(line.holder(), Holder::None);
    EXPECT_TRUE(line.claim(c.second));
}

INSTANTIATE_TEST_SUITE_P(Holders, ModemLineClaims,
                         ::testing::Values(ClaimCase{Holder::Cycle, Holder::Sender, false},
                                           ClaimCase{Holder::Cycle, Holder::Operator, false},
                                           ClaimCase{Holder::Sender, Holder::Cycle, false},
                                           ClaimCase{Holder::Sender, Holder::Operator, false},
                                           ClaimCase{Holder::Operator, Holder::Sender, false},
                                           ClaimCase{Holder::Operator, Holder::Cycle, true},
                                           ClaimCase{Holder::Sender, Holder::Sender, true}));

TEST(ModemLine, ReceivedBytesReachTheHolderAndTheListeners) {
    auto fake = std::make_shared<test::FakeLine>();
    ModemLine line(test::fakeFactory(fake));
    QByteArray holderGot;
    QByteArray listingGot;
    QObject::connect(&line, &ModemLine::received,
                     [&](const QByteArray& bytes) { listingGot += bytes; });
    fake->receive("RING\r\n"); // nobody holds the line: the listing still hears it
    ASSERT_TRUE(line.claim(Holder::Sender, [&](const QByteArray& bytes) { holderGot += bytes; }));
    fake->receive("\r\n> ");
    line.release(Holder::Sender);
    fake->receive("+CMGS: 4\r\n");
    EXPECT_EQ(holderGot, "\r\n> ") << "a released holder hears no more";
    EXPECT_EQ(listingGot, "RING\r\n\r\n> +CMGS: 4\r\n");
}

TEST(ModemLine, ReleaseByAnotherLeavesTheClaim) {
    auto fake = std::make_shared<test::FakeLine>();
    ModemLine line(test::fakeFactory(fake));
    ASSERT_TRUE(line.claim(Holder::Cycle));
    line.release(Holder::Sender);
    EXPECT_EQ(line.holder(), Holder::Cycle);
    EXPECT_FALSE(line.claim(Holder::Sender));
}

} // namespace
