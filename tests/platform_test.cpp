// The operating system layer (util/platform.h) on this system: paths and their kinds, folders,
// temporary folders and links, file sizes, the log files' locks between two open files, and the
// process's peak memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "util/platform.h"

namespace {

// A temporary folder of the layer's own, removed with what it holds.
struct TempFolder {
    std::string path = platform_make_temp_folder("corvinet-platform-test-");
    ~TempFolder() {
        std::vector<std::string> names;
        platform_list_folder(path, &names);
        for (const std::string& name : names) platform_remove_file(platform_join_path(path, name));
        platform_remove_folder(path);
    }
    std::string file(const std::string& name, const std::string& text) const {
        const std::string full = platform_join_path(path, name);
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }
};

TEST(Platform, JoinPathAddsOneSeparator) {
    const std::string sep(1, PLATFORM_PATH_SEPARATOR);
    struct Case {
        std::string folder, name, joined;
    };
    const Case cases[] = {
        {"tables", "KRvK.rtbw", "tables" + sep + "KRvK.rtbw"},
        {"tables" + sep, "KRvK.rtbw", "tables" + sep + "KRvK.rtbw"},
        {sep, "tmp", sep + "tmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform_join_path(c.folder, c.name), c.joined) << c.folder;
}

TEST(Platform, AbsolutePathsStayAndRelativeOnesStartAtTheWorkingFolder) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    EXPECT_EQ(platform_absolute_path(temp.path), temp.path);
    const std::string relative = platform_absolute_path("some-table.rtbw");
    EXPECT_NE(relative, "some-table.rtbw");
    EXPECT_EQ(relative.substr(relative.size() - 16), std::string(1, PLATFORM_PATH_SEPARATOR) + "some-table.rtbw");
    EXPECT_EQ(platform_absolute_path(""), "");
}

TEST(Platform, PathKindsAndSizes) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string file = temp.file("eighty.bin", std::string(80, 'x'));
    int64_t size = -1;
    EXPECT_EQ(platform_path_kind(file, &size), PathKind::REGULAR_FILE);
    EXPECT_EQ(size, 80);
    EXPECT_EQ(platform_path_kind(temp.path, nullptr), PathKind::FOLDER);
    EXPECT_EQ(platform_path_kind(platform_join_path(temp.path, "absent"), nullptr), PathKind::MISSING);
#ifndef _WIN32
    EXPECT_EQ(platform_path_kind("/dev/null", nullptr), PathKind::OTHER);
#endif
}

TEST(Platform, TemporaryFoldersAreNewAndEmpty) {
    TempFolder a, b;
    ASSERT_FALSE(a.path.empty());
    ASSERT_FALSE(b.path.empty());
    EXPECT_NE(a.path, b.path);
    EXPECT_NE(a.path.find("corvinet-platform-test-"), std::string::npos);
    std::vector<std::string> names;
    ASSERT_TRUE(platform_list_folder(a.path, &names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(platform_list_folder(platform_join_path(a.path, "absent"), &names));
}

TEST(Platform, LinksNameTheFileAndGoWithoutIt) {
    TempFolder tables, links;
    ASSERT_FALSE(tables.path.empty());
    ASSERT_FALSE(links.path.empty());
    const std::string target = tables.file("KQvK.rtbw", std::string(144, 'q'));
    const std::string link = platform_join_path(links.path, "KQvK.rtbw");
    ASSERT_TRUE(platform_link_file(target, link));
    int64_t size = 0;
    EXPECT_EQ(platform_path_kind(link, &size), PathKind::REGULAR_FILE);  // followed to the file
    EXPECT_EQ(size, 144);
    std::vector<std::string> names;
    ASSERT_TRUE(platform_list_folder(links.path, &names));
    EXPECT_EQ(names, std::vector<std::string>{"KQvK.rtbw"});
    EXPECT_FALSE(platform_link_file(target, link));  // the name is taken
    EXPECT_TRUE(platform_remove_file(link));
    EXPECT_EQ(platform_path_kind(target, nullptr), PathKind::REGULAR_FILE);  // the file stays
    EXPECT_FALSE(platform_remove_file(link));
    EXPECT_FALSE(platform_remove_folder(tables.path));  // not empty
}

TEST(Platform, RegularFileSizeOfOpenFilesOnly) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string file = temp.file("book.bin", std::string(48, 'b'));
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(platform_regular_file_size(f), 48);
    EXPECT_TRUE(platform_seek(f, 32));
    EXPECT_EQ(std::ftell(f), 32);
    std::fclose(f);
#ifndef _WIN32
    std::FILE* folder = std::fopen(temp.path.c_str(), "rb");
    if (folder) {  // a folder opens for reading on Linux, and is no regular file
        EXPECT_EQ(platform_regular_file_size(folder), -1);
        std::fclose(folder);
    }
#endif
}

// Two opens of one file, as two engines have: the second cannot take the lock exclusively while
// the first holds it shared, and can once the first has closed it. Appends from both land whole
// at the end, and an emptying leaves the file empty.
TEST(Platform, SharedFileLocksAndAppends) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string name = platform_join_path(temp.path, "logfile.txt");
    const PlatformFile first = platform_open_append(name.c_str());
    const PlatformFile second = platform_open_append(name.c_str());
    ASSERT_NE(first, PLATFORM_NO_FILE);
    ASSERT_NE(second, PLATFORM_NO_FILE);
    ASSERT_TRUE(platform_try_lock_exclusive(first));
    EXPECT_FALSE(platform_try_lock_exclusive(second));
    platform_lock_shared(first);  // exclusive becomes shared
    EXPECT_FALSE(platform_try_lock_exclusive(second));
    platform_lock_shared(second);  // shared with the first
    platform_write(first, "one\n", 4);
    platform_write(second, "two\n", 4);
    platform_write(first, "three\n", 6);
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "one\ntwo\nthree\n");
    platform_close(first);
    platform_close(second);

    const PlatformFile again = platform_open_append(name.c_str());
    ASSERT_NE(again, PLATFORM_NO_FILE);
    EXPECT_TRUE(platform_try_lock_exclusive(again));  // alone now
    EXPECT_TRUE(platform_truncate(again));
    platform_write(again, "four\n", 5);
    platform_close(again);
    std::ifstream after(name, std::ios::binary);
    std::string left((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, "four\n");
    EXPECT_EQ(platform_open_append(platform_join_path(temp.path, "absent/logfile.txt").c_str()), PLATFORM_NO_FILE);
}

// The peak counts memory in bytes, and at least the block the process has written in full.
TEST(PlatformMemory, PeakResidentMemoryHoldsAWrittenBlock) {
    constexpr size_t BLOCK_BYTES = size_t(64) << 20;
    constexpr size_t PAGE_BYTES = 4096;
    std::vector<char> block(BLOCK_BYTES);
    volatile char* bytes = block.data();
    for (size_t at = 0; at < BLOCK_BYTES; at += PAGE_BYTES) bytes[at] = char(at >> 12);
    const uint64_t peak = platform_peak_resident_memory();
    EXPECT_GE(peak, uint64_t(BLOCK_BYTES));
    EXPECT_LT(peak, platform_physical_memory());
    EXPECT_EQ(bytes[PAGE_BYTES], char(1));
}

}  // namespace
