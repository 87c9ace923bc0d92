// SPDX-License-Identifier: Apache-2.0
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/fakes/run_process.h"
#include "tests/runtime/temporary_directory.h"
#include "tests/store/machine_line.h"
#include "tests/store/postgresql_server.h"
#include "tests/store/stored_rows.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using Words = std::vector<std::string>;

constexpr const char* kTime = "2024-05-01T12:00:00Z";
constexpr const char* kLater = "2024-05-02T12:00:00Z";

class StoreProgramTest : public testing::Test {
 protected:
  RunResult Store(const Words& sources,
                  const std::map<std::string, std::string>& environment = {}) {
    Words words = {PCIINFO_PROGRAM, "store", target_};
    words.insert(words.end(), sources.begin(), sources.end());
    return RunProcess(words, environment);
  }

  RunResult Shell(const std::string& script) {
    return RunProcess(
        {"sh", "-c", script},
        {{"PCIINFO", PCIINFO_PROGRAM}, {"DB", target_}, {"DIR", directory_.GetPath()}});
  }

  std::string Write(const std::string& text, const std::string& name = "machines.jsonl") const {
    return directory_.Write(name, text);
  }

  vtq::TemporaryDirectory directory_;
  std::string target_ = directory_ / "inventory.db";
};

/// With the server of PostgreSQL.
class PostgresqlProgramTest : public StoreProgramTest {
 protected:
  PostgresqlProgramTest() { target_ = PostgresqlServer::Shared().MakeDatabase(); }
};

/// With one system after the other.
class AnyStoreProgramTest : public StoreProgramTest,
                            public testing::WithParamInterface<const char*> {
 protected:
  AnyStoreProgramTest() {
    if (std::string(GetParam()) != "sqlite") target_ = PostgresqlServer::Shared().MakeDatabase();
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sqlite, AnyStoreProgramTest, testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgresql, AnyStoreProgramTest, testing::Values("postgresql"));

TEST_F(StoreProgramTest, SaysWhatItStored) {
  const std::string both = Write(MadeLine("a", kTime) + "\n" + MadeLine("b", kTime));
  const RunResult first = Store({both});
  EXPECT_EQ(first.out, "Machines in " + target_ + ": 2 new\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const std::string later =
      Write(MadeLine("a", kLater, "vfio-pci") + MadeLine("b", kLater), "later");
  EXPECT_EQ(Store({later}).out, "Machines in " + target_ + ": 1 changed, 1 unchanged\n");
  EXPECT_EQ(Store({both}).out,
            "Machines in " + target_ + ": 2 left out because a later state is stored\n");
}

TEST_F(StoreProgramTest, ReadsStandardInput) {
  Write(MadeLine("a", kTime) + MadeLine("b", kTime));
  const RunResult result = Shell("\"$PCIINFO\" store \"$DB\" - < \"$DIR/machines.jsonl\"");
  EXPECT_EQ(result.out, "Machines in " + target_ + ": 2 new\n") << result.err;
}

TEST_F(StoreProgramTest, ReadsADocumentOfSeveralLines) {
  std::string line = MadeLine("a", kTime);
  line.insert(1, "\n  ");
  EXPECT_EQ(Store({Write(line)}).out, "Machines in " + target_ + ": 1 new\n");
}

TEST_F(StoreProgramTest, LeavesOutLinesThatTellNoMachine) {
  const RunResult result =
      Store({Write(MadeLine("a", kTime) + "{}\nnonsense\n" + MadeLine("b", "3024-05-01T12:00:00Z") +
                   MadeLine("c", kTime))});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Machines in " + target_ + ": 2 new\n");
  EXPECT_THAT(result.err, HasSubstr("machines.jsonl: line 2: "));
  EXPECT_THAT(result.err, HasSubstr("machines.jsonl: line 3: "));
  EXPECT_THAT(result.err, HasSubstr("line 4: it was collected in the future"));
}

TEST_F(StoreProgramTest, ABadFirstLineKeepsNoOtherOut) {
  const RunResult result = Store({Write("{\"system\":\n" + MadeLine("b", kTime))});
  EXPECT_EQ(result.out, "Machines in " + target_ + ": 1 new\n");
  EXPECT_THAT(result.err, HasSubstr("machines.jsonl: line 1: "));
  EXPECT_EQ(result.status, 1);
}

TEST_F(StoreProgramTest, RefusesAnEmptyFile) {
  const RunResult result = Shell("\"$PCIINFO\" store \"$DB\" - < /dev/null");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("standard input: it is empty"));
}

TEST_F(StoreProgramTest, RefusesWrongUsage) {
  const auto messageOf = [](const Words& words) {
    Words all = {PCIINFO_PROGRAM, "store"};
    all.insert(all.end(), words.begin(), words.end());
    const RunResult result = RunProcess(all);
    EXPECT_EQ(result.status, 2);
    return result.err;
  };
  EXPECT_THAT(messageOf({"mysql://me:secret@server/x"}),
              HasSubstr("name a file, or postgresql://"));
  EXPECT_THAT(messageOf({"mysql://me:secret@server/x"}), Not(HasSubstr("secret")));
  EXPECT_THAT(messageOf({""}), HasSubstr("empty"));
  EXPECT_THAT(messageOf({target_, "-", "-"}), HasSubstr("once only"));
  EXPECT_THAT(messageOf({target_, "--in-process"}), HasSubstr("leave out --in-process"));
  EXPECT_THAT(messageOf({target_, "x", "--root", "y"}), HasSubstr("two machines"));
}

TEST_F(StoreProgramTest, MakesAFileForItsOwnerOnly) {
  Store({Write(MadeLine("a", kTime))});
  struct stat status {};
  ASSERT_EQ(stat(target_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777U, 0600U);
}

TEST_F(StoreProgramTest, ExplainsWhyAFileCannotBeUsed) {
  const std::string line = Write(MadeLine("a", kTime));
  const auto messageFor = [&](const std::string& target) {
    target_ = target;
    const RunResult result = Store({line});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr(target + ": "));
    return result.err;
  };
  EXPECT_THAT(messageFor(directory_ / "none/x.db"),
              HasSubstr("directory of the file does not exist"));
  EXPECT_THAT(messageFor(directory_.GetPath()), HasSubstr("Is a directory"));
  EXPECT_THAT(messageFor(directory_.Write("text", std::string(9999, 'x'))),
              HasSubstr("is not an SQLite database"));
  RunProcess({"sqlite3", directory_ / "other.db", "CREATE TABLE songs (title TEXT)"});
  EXPECT_THAT(messageFor(directory_ / "other.db"), HasSubstr("of another program"));
}

TEST_F(StoreProgramTest, WritesNothingToAFullDisk) {
  target_ = directory_ / "before.db";
  Store({Write(MadeLine("a", kTime), "first.jsonl")});
  Write(MadeLine("a", kLater, "vfio-pci", 200), "large.jsonl");
  const std::string size = std::to_string(std::filesystem::file_size(target_) / 1024 + 32) + "k";
  const RunResult result = RunProcess(
      {"unshare", "-rm", "sh", "-c",
       "cd \"$1\" && mkdir disk && mount -t tmpfs -o size=$2 tmpfs disk && cp before.db disk/i.db "
       "&& "
       "\"$0\" store disk/i.db large.jsonl; status=$?; cp disk/i.db after.db; exit $status",
       PCIINFO_PROGRAM, directory_.GetPath(), size});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("disk is full"));
  EXPECT_EQ(ReadStoredRows(directory_ / "after.db"), ReadStoredRows(target_));
}

TEST_F(StoreProgramTest, SaysThatAFileIsReadOnly) {
  Write(MadeLine("a", kTime));
  const RunResult result =
      RunProcess({"unshare", "-rm", "sh", "-c",
                  "cd \"$1\" && mkdir disk && mount -t tmpfs tmpfs disk && \"$0\" store disk/i.db "
                  "machines.jsonl "
                  "&& mount -o remount,ro disk && \"$0\" store disk/i.db machines.jsonl",
                  PCIINFO_PROGRAM, directory_.GetPath()});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("disk/i.db: Read-only file system"));
}

TEST_F(StoreProgramTest, WaitsForAnotherWriter) {
  Store({Write(MadeLine("a", kTime))});
  const RunResult result = Shell(
      "{ echo 'BEGIN IMMEDIATE;'; sleep 1; echo 'COMMIT;'; } | sqlite3 \"$DB\" & sleep 0.3; "
      "\"$PCIINFO\" store \"$DB\" \"$DIR/machines.jsonl\"");
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(StoreProgramTest, SaysWhichPackageIsMissing) {
  const std::string copy = directory_ / "pciinfo";
  std::filesystem::copy_file(PCIINFO_PROGRAM, copy);
  const std::string libraries =
      std::filesystem::path(PCIINFO_PROGRAM).parent_path().parent_path() / "lib";
  const RunResult result = RunProcess({copy, "store", target_}, {{"LD_LIBRARY_PATH", libraries}});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("install the package pciinfo-fleet"));
}

TEST_F(StoreProgramTest, NamesACaptureWithoutNamesAfterItsFile) {
  EXPECT_EQ(Store({EXAMPLE_CAPTURE}).status, 0);
  EXPECT_EQ(AnswerOf(target_, "SELECT COUNT(*) FROM machines").front(), "1");
  EXPECT_NE(AnswerOf(target_, "SELECT COUNT(*) FROM functions").front(), "0");
}

TEST_P(AnyStoreProgramTest, StoresWithSeveralProcessesAtOnce) {
  std::vector<pid_t> processes;
  for (int i = 0; i < 6; ++i) {
    std::string lines;
    for (int machine = 0; machine < 8; ++machine) {
      lines += MadeLine("machine" + std::to_string((machine + i) % 8), kTime);
    }
    const std::string file = Write(lines, "lines" + std::to_string(i));
    processes.push_back(fork());
    if (processes.back() == 0) _exit(Execute({PCIINFO_PROGRAM, "store", target_, file}));
  }
  for (const pid_t process : processes) {
    int status = -1;
    waitpid(process, &status, 0);
    EXPECT_EQ(status, 0);
  }
  StoredRows rows = ReadStoredRows(target_);
  EXPECT_EQ(rows["machine"].size(), 8U);
  EXPECT_EQ(rows["function_fact"].size(), 8U * 20U);
  EXPECT_EQ(rows["card_model"].size(), 7U);
}

TEST_F(PostgresqlProgramTest, SaysWhatIsWrongButNoPassword) {
  PostgresqlServer& server = PostgresqlServer::Shared();
  server.Run("DO $$ BEGIN CREATE USER secret PASSWORD 'right'; EXCEPTION WHEN OTHERS THEN END $$");
  const std::string line = Write(MadeLine("a", kTime));
  target_ = server.AddressOf("postgres", "secret:wrongword");
  RunResult result = Store({line});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("password authentication failed"));
  EXPECT_THAT(result.err + result.out, Not(HasSubstr("wrongword")));
  target_ = server.AddressOf("none");
  EXPECT_THAT(Store({line}).err, HasSubstr("database \"none\" does not exist"));
  target_ = "postgresql://fleet:wrongword@/x?host=/nonexistent&nonsense=wrongword";
  result = Store({line});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, Not(HasSubstr("wrongword")));
}

TEST_F(PostgresqlProgramTest, TakesThePasswordOfAFile) {
  PostgresqlServer& server = PostgresqlServer::Shared();
  server.Run("DO $$ BEGIN CREATE USER secret PASSWORD 'right'; EXCEPTION WHEN OTHERS THEN END $$");
  const std::string database =
      target_.substr(target_.find("@/") + 2, target_.find('?') - target_.find("@/") - 2);
  server.Run("GRANT ALL ON SCHEMA public TO secret", database);
  target_ = server.AddressOf(database, "secret");
  const std::string file = Write("*:*:*:secret:right\n", "pgpass");
  std::filesystem::permissions(file, std::filesystem::perms{0600});
  const RunResult result = Store({Write(MadeLine("a", kTime))}, {{"PGPASSFILE", file}});
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(PostgresqlProgramTest, SaysWhatRightIsMissing) {
  PostgresqlServer& server = PostgresqlServer::Shared();
  server.Run("DO $$ BEGIN CREATE USER reader; EXCEPTION WHEN OTHERS THEN END $$");
  const std::string line = Write(MadeLine("a", kTime));
  Store({line});
  target_.replace(target_.find("fleet@"), 5, "reader");
  const RunResult result = Store({line});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("this user lacks a right: "));
}
