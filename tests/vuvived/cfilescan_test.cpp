// The directory scanner over a real folder tree: order of passes, patterns, depth, stops,
// a target object, and symbolic links that are listed but not followed.
#include "framework/obj.h"
#include "geometry/cfilescan.h"
#include "messages.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records every entry relative to the scanned folder; stops at `stopAt` when set.
class Recorder : public CFileScan {
public:
    // The root has to end with a slash: OnFile cuts off exactly its length to get a relative path.
    explicit Recorder(std::string root) : root_(std::move(root)) {}
    int OnFile(CString path, int kind) override
    {
        // The scanner has to keep current pointing at the entry while it calls OnFile. Its name is
        // the bare one, without folder.
        EXPECT_NE(current, nullptr);
        std::string p = path.c_str();
        p = p.substr(root_.size());
        entries.push_back((kind == CFS_DIRECTORY ? "D " : "F ") + p);
        EXPECT_EQ(std::string(current->name.c_str()), p.substr(p.rfind('/') + 1));
        // The entry is recorded before the stop is answered, so a stopped scan ends with it in the
        // list. With stopAt empty, no entry stops the scan.
        return p == stopAt ? 0 : 1;
    }
    // The order inside one folder depends on the file system, so full lists are compared sorted.
    std::vector<std::string> sorted() const
    {
        auto copy = entries;
        std::sort(copy.begin(), copy.end());
        return copy;
    }
    std::vector<std::string> entries;
    std::string stopAt;

private:
    std::string root_;
};

// A fresh tree: a/, a/deep/, a/deep/deeper/, b/, .hidden/, x.txt, y.dat, README, a/in.txt,
// a/deep/low.TXT, a/deep/deeper/lowest.txt, .dot.txt.
std::string makeTree(const char* name)
{
    // The final slash is part of the value returned, as Recorder requires.
    const QString root = testutil::freshDir(name) + "/";
    QDir().mkpath(root + "a/deep/deeper");
    QDir().mkpath(root + "b");
    QDir().mkpath(root + ".hidden");
    // low.TXT tests that case is ignored, README that *.* accepts a name without a dot. The names
    // that begin with a dot are never expected in a result.
    for (const char* file : {"x.txt", "y.dat", "README", "a/in.txt", "a/deep/low.TXT", "a/deep/deeper/lowest.txt", ".dot.txt"})
        testutil::writeFile(root + file, "1");
    return root.toStdString();
}

struct Target : CObj {
    Target() : CObj(9040200) {}
    // The entry arrives as a pointer to a CString, with 2 for a directory and 1 for a file.
    // Returning 1 continues the walk.
    int Notify(int msg, uintptr_t wParam, intptr_t lParam) override
    {
        EXPECT_EQ(msg, CFileScan::EntryMessage);
        seen.push_back(std::string(reinterpret_cast<const CString*>(wParam)->c_str()) + " " + std::to_string(lParam));
        return 1;
    }
    std::vector<std::string> seen;
};

} // namespace

TEST(FileScan, DirectoriesFirstThenMatchingFiles)
{
    const std::string root = makeTree("scan_flat");
    Recorder scan(root);
    EXPECT_EQ(scan.Scan(root.c_str(), "*.txt"), 1);
    ASSERT_EQ(scan.entries.size(), 3u);
    // Only the kind is checked here, since either a or b may come first.
    EXPECT_EQ(scan.entries[0].substr(0, 2), "D ");
    EXPECT_EQ(scan.entries[1].substr(0, 2), "D ");
    EXPECT_EQ(scan.entries[2], "F x.txt");
    EXPECT_EQ(scan.sorted(), (std::vector<std::string>{"D a", "D b", "F x.txt"}));

    Recorder all(root);
    // What follows the last slash of the start path is ignored, so the folder scanned is still the
    // root.
    EXPECT_EQ(all.Scan((root + "ignored-name").c_str(), "*.*"), 1);
    EXPECT_EQ(all.sorted(), (std::vector<std::string>{"D a", "D b", "F README", "F x.txt", "F y.dat"}));
}

TEST(FileScan, RecursionAndDepth)
{
    const std::string root = makeTree("scan_deep");
    Recorder scan(root);
    scan.recursive = 1;
    EXPECT_EQ(scan.Scan(root.c_str(), "*.TXT"), 1);
    EXPECT_EQ(scan.sorted(), (std::vector<std::string>{"D a", "D a/deep", "D a/deep/deeper", "D b", "F a/deep/deeper/lowest.txt",
                                                       "F a/deep/low.TXT", "F a/in.txt", "F x.txt"}));
    // Each directory's walk follows it at once.
    const auto at = [&](const std::string& e) { return std::find(scan.entries.begin(), scan.entries.end(), e) - scan.entries.begin(); };
    EXPECT_EQ(at("D a/deep"), at("D a") + 1);
    EXPECT_LT(at("F a/in.txt"), at("F x.txt"));

    Recorder shallow(root);
    shallow.recursive = 1;
    // The root counts as level 1 and a as level 2. a/deep is therefore listed but not entered, and
    // low.TXT is missing.
    shallow.maxDepth = 2;
    EXPECT_EQ(shallow.Scan(root.c_str(), "*.txt"), 1);
    EXPECT_EQ(shallow.sorted(), (std::vector<std::string>{"D a", "D a/deep", "D b", "F a/in.txt", "F x.txt"}));
}

TEST(FileScan, StopsWhenOnFileSaysSo)
{
    const std::string root = makeTree("scan_stop");
    Recorder scan(root);
    scan.recursive = 1;
    scan.stopAt = "a/deep/low.TXT";
    // The stop is met two folders down and has to pass up through each level, otherwise x.txt
    // would still be reported.
    EXPECT_EQ(scan.Scan(root.c_str(), "*.txt"), 0);
    EXPECT_EQ(scan.entries.back(), "F a/deep/low.TXT");
    EXPECT_EQ(std::count(scan.entries.begin(), scan.entries.end(), "F x.txt"), 0);

    Recorder missing(root);
    // A folder that does not exist is an empty scan with result 1, since 0 means stopped.
    EXPECT_EQ(missing.Scan((root + "nothing/here/").c_str(), "*.*"), 1);
    EXPECT_TRUE(missing.entries.empty());
}

TEST(FileScan, TargetAndDefaultBehaviour)
{
    const std::string root = makeTree("scan_target");
    Target target;
    CFileScan scan;
    scan.target = &target;
    EXPECT_EQ(scan.Scan(root.c_str(), "x.*"), 1);
    std::sort(target.seen.begin(), target.seen.end());
    EXPECT_EQ(target.seen, (std::vector<std::string>{root + "a 2", root + "b 2", root + "x.txt 1"}));

    CObj deaf(9040200);  // answers 0: the walk stops at the first entry
    scan.target = &deaf;
    EXPECT_EQ(scan.Scan(root.c_str(), "*.*"), 0);

    MessageCapture capture;
    CFileScan plain;
    // With neither an override nor a target, each entry shows a message and the walk goes on: two
    // directories, then the file as the third.
    EXPECT_EQ(plain.Scan(root.c_str(), "y.dat"), 1);
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].text, "CFileScan::OnFile(\"" + root + "y.dat\", CFS_FILE)");
    EXPECT_EQ(messages[2].caption, "Chiamata funzione virtuale");
    EXPECT_NE(messages[0].text.find("CFS_DIRECTORY)"), std::string::npos);
}

TEST(FileScan, ALinkLoopIsListedOnceAndNotFollowed)
{
    const std::string root = makeTree("scan_links");
    // The link leads from a back to the root, so following it would enter a again and again.
    ASSERT_EQ(symlink("..", (root + "a/up").c_str()), 0);
    // A link to a file is matched by its own name, not by that of the file it points to.
    ASSERT_EQ(symlink("x.txt", (root + "xlink.txt").c_str()), 0);
    Recorder scan(root);
    scan.recursive = 1;
    EXPECT_EQ(scan.Scan(root.c_str(), "*.txt"), 1);
    EXPECT_EQ(std::count(scan.entries.begin(), scan.entries.end(), "D a/up"), 1);
    for (const std::string& e : scan.entries)
        EXPECT_EQ(e.find("a/up/"), std::string::npos) << e;
    EXPECT_EQ(std::count(scan.entries.begin(), scan.entries.end(), "F xlink.txt"), 1);
}

TEST(FileScan, WindowsPatterns)
{
    // The pattern has to cover the whole name, so a*c refuses abcd, and ? stands for exactly one
    // character. Case is ignored. A final .* also accepts a name without extension, so abc.*
    // matches abc.
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"README", "*.*", true},   {"a.b.c", "*.*", true},    {"x.TXT", "*.txt", true}, {"x.txt", "?.txt", true},
        {"xy.txt", "?.txt", false}, {"abc", "a*c", true},     {"abcd", "a*c", false},   {"abc", "abc.*", true},
        {"abc.d", "abc.*", true},   {"abd", "abc.*", false},  {"a", "*", true},         {"aXbXc", "*x*x*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}
