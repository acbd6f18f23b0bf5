#include "base/Processors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sched.h>
#endif

namespace {

namespace fs = std::filesystem;

// A control-group file system of a few groups, in a folder of its own.
class CgroupTree : public ::testing::Test {
protected:
    void SetUp() override {
        Root = fs::temp_directory_path() /
               ("zovirava-cgroup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    void TearDown() override { fs::remove_all(Root); }
    void Put(const std::string& file, const std::string& text) {
        const fs::path path = Root / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text << "\n";
    }
    std::string RootText() const { return Root.string(); }
    fs::path Root;
};

TEST_F(CgroupTree, QuotasOfV2AndV1GroupsCountTheSmallestAlongThePath) {
    // v2: the group's own limit is wider than its parent's; the parent's holds.
    Put("user.slice/cpu.max", "250000 100000");
    Put("user.slice/build.scope/cpu.max", "800000 100000");
    EXPECT_EQ(CgroupProcessorQuota(RootText(), "0::/user.slice/build.scope\n"), 3u);
    // No quota anywhere ("max"), or no such files: none.
    Put("free.slice/cpu.max", "max 100000");
    EXPECT_EQ(CgroupProcessorQuota(RootText(), "0::/free.slice\n"), std::nullopt);
    EXPECT_EQ(CgroupProcessorQuota(RootText(), "0::/nowhere\n"), std::nullopt);
    // A container sees its own group at the root, /proc/self/cgroup the host's path.
    Put("cpu.max", "150000 100000");
    EXPECT_EQ(CgroupProcessorQuota(RootText(), "0::/docker/0123abcd\n"), 2u);
}

TEST_F(CgroupTree, QuotasOfV1GroupsAreReadFromTheCpuController) {
    Put("cpu,cpuacct/job/cpu.cfs_quota_us", "50000");
    Put("cpu,cpuacct/job/cpu.cfs_period_us", "100000");
    Put("memory/job/memory.limit_in_bytes", "1000");
    const std::string self = "12:memory:/job\n4:cpu,cpuacct:/job\n1:name=systemd:/job\n";
    EXPECT_EQ(CgroupProcessorQuota(RootText(), self), 1u);
    // -1: no quota.
    Put("cpu,cpuacct/job/cpu.cfs_quota_us", "-1");
    EXPECT_EQ(CgroupProcessorQuota(RootText(), self), std::nullopt);
}

TEST(Processors, QuotasRoundUpToWholeProcessorsAndTheAffinityMaskCounts) {
    EXPECT_EQ(ProcessorsOfQuota(100000, 100000), 1u);
    EXPECT_EQ(ProcessorsOfQuota(100001, 100000), 2u);
    EXPECT_EQ(ProcessorsOfQuota(10000, 100000), 1u); // a tenth of one still runs on one
    EXPECT_EQ(ProcessorsOfQuota(0, 100000), 1u);
    EXPECT_GE(UsableProcessors(), 1u);
#ifndef _WIN32
    // Held to one processor (as `taskset -c N` holds a process), one is all it may use.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessors(), 1u);
    if (CPU_COUNT(&before) >= 2) {
        int second = first + 1;
        while (!CPU_ISSET(second, &before)) ++second;
        CPU_SET(second, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_LE(UsableProcessors(), 2u);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
#endif
}

} // namespace
