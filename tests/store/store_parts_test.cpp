// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "host/base/errors.h"
#include "host/store/card_functions.h"
#include "host/store/database_errors.h"
#include "host/store/digest.h"
#include "host/store/machine_store.h"
#include "host/store/target.h"
#include "host/store/times.h"
#include "tests/store/made_record.h"

using namespace pciinfo;

TEST(Target, IsAFileOrAnAddress) {
  EXPECT_FALSE(IsPostgresql("inventory.db"));
  EXPECT_TRUE(IsPostgresql("postgres://server/fleet"));
  EXPECT_NO_THROW(CheckTarget("inventory.db"));
  EXPECT_THROW(CheckTarget("oracle://server"), UsageError);
}

TEST(Target, IsShownWithoutItsPassword) {
  EXPECT_EQ(ShownTarget("a:b@c.db"), "a:b@c.db");
  EXPECT_EQ(ShownTarget("postgresql://me:secret@server:5432/fleet?password=other"),
            "postgresql://me@server:5432/fleet");
  EXPECT_EQ(ShownTarget("postgresql://me:se@cret@server/fleet"), "postgresql://me@server/fleet");
  EXPECT_EQ(ShownTarget("postgresql://server:5432/fleet"), "postgresql://server:5432/fleet");
  EXPECT_EQ(ShownTarget("postgresql://"), "postgresql://");
}

TEST(Target, PasswordsAreTakenFromTexts) {
  EXPECT_EQ(
      WithoutPassword("bad secret, bad other", "postgresql://me:secret@s/f?password=other&a=b"),
      "bad ***, bad ***");
  EXPECT_EQ(WithoutPassword("secret", "secret.db"), "secret");
}

TEST(Times, AreTakenAsTheRecordTellsThem) {
  const std::chrono::sys_seconds now =
      std::chrono::sys_days(std::chrono::year(2024) / 5 / 6) + std::chrono::hours(7);
  EXPECT_EQ(TimeOfRecord("2024-05-06T07:08:09Z", now), "2024-05-06 07:08:09");
  EXPECT_EQ(TimeOfRecord("", now), "2024-05-06 07:00:00");
  EXPECT_EQ(TimeOfRecord("2024-05-07T06:59:59Z", now), "2024-05-07 06:59:59");
  for (const char* wrong :
       {"2024-05-07T07:00:01Z", "2024-02-30T00:00:00Z", "2024-05-06T25:00:00Z", "2024-05-06", "now",
        "2024-05-06T07:08:09+02", "99999-05-06T07:08:0Z"}) {
    EXPECT_THROW(TimeOfRecord(wrong, now), BadRecord) << wrong;
  }
}

TEST(Times, OfADatabaseHaveNoZone) {
  EXPECT_EQ(TimeOfDatabase("2024-05-06 07:08:09+00"), "2024-05-06 07:08:09");
}

TEST(Digest, IsSha256) {
  EXPECT_EQ(Sha256("abc"),
            "sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(RandomDigits().size(), 32U);
  EXPECT_NE(RandomDigits(), RandomDigits());
}

TEST(CardFunctions, AreTheFirstOfEachDevice) {
  EXPECT_EQ(CardFunctions(MadeRecord().functions),
            (std::set<std::string>{"0000:01:00.0", "0000:02:00.0"}));
}

TEST(CardFunctions, AreNeitherVirtualNorOfTheChipset) {
  RecordedFunction virtualOne;
  virtualOne.address = "0000:01:10.0";
  virtualOne.physicalFunction = "0000:01:00.0";
  RecordedFunction dma;
  dma.address = "0000:00:04.0";
  dma.classCode = 0x0880;
  RecordedFunction first;
  first.address = "0000:00:1f.2";
  RecordedFunction second;
  second.address = "0000:00:1f.5";
  EXPECT_EQ(CardFunctions({virtualOne, dma, first, second}),
            (std::set<std::string>{"0000:00:1f.2", "0000:00:1f.5"}));
}

TEST(DatabaseErrors, AreSentences) {
  const auto explain = [](int code) {
    return ExplainError(soci::sqlite3_soci_error("x", code), "a.db");
  };
  EXPECT_EQ(explain(SQLITE_BUSY),
            "another program has kept it locked for a minute: try again later");
  EXPECT_EQ(explain(SQLITE_FULL), "the disk is full");
  EXPECT_EQ(explain(SQLITE_IOERR | (3 << 8)),
            "the file cannot be read or written; is the disk full?");
  EXPECT_EQ(explain(SQLITE_ERROR), "x");
}

TEST(DatabaseErrors, OfAServerAreOneLineWithoutPassword) {
  const soci::postgresql_soci_error error("Cannot execute query. FATAL:  no secret\n\there\n",
                                          "57P01");
  EXPECT_EQ(ExplainError(error, "postgresql://me:secret@server/fleet"),
            "the connection is lost: FATAL:  no ***  here");
}
