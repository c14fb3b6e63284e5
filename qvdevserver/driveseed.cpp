// The demo drive: what the demo user finds in the drive, and small drives
// for the other demo users. Seeded once per store; --large-folder adds a
// folder of 10,000 entries.

#include "driveroutes.h"
#include "png.h"
#include "store.h"

#include <SQLiteCpp/Transaction.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using drive::Drive;

// Fills a store with demo content: folders, files with generated bytes, stars, a share and a
// recycled draft. seedDrive is the entry point and runs each part at most once, guarded by a flag
// in the store. The parts build from the root downwards, since each addFolder or put needs the
// record of its parent. File contents are made in memory by picture and zipArchive or given as
// literals, then stored through put.
constexpr std::int64_t kDemo = 10001;
constexpr std::int64_t kWangFang = 10002;

std::string id(const Json &record, const char *key)
{
    return record.value(key, std::string());
}

// A picture of width x height: a gradient with bands, so it is a real
// picture that compresses well.
std::string picture(int width, int height, int seed)
{
    // Four bytes per pixel, row after row: 4000 x 3000 pixels take 48,000,000 bytes before
    // encoding.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // The seed shifts the colours so that pictures differ, and the mask wraps the sum into
            // a byte. At x = 3999 of 4000 with seed 1 this is 254 + 40 = 294, stored as 38.
            p[0] = std::uint8_t((x * 255 / width + seed * 40) & 0xff);
            p[1] = std::uint8_t((y * 255 / height + seed * 90) & 0xff);
            // Squares of 200 pixels alternate: at (250, 0) the sum is 1 and blue is 200, at (250,
            // 200) it is 2 and blue is 90.
            p[2] = std::uint8_t(((x / 200 + y / 200) % 2) ? 200 : 90);
            p[3] = 255;
        }
    }
    return png::encode(width, height, rgba);
}

void le16(std::string &out, unsigned v)
{
    // Low byte first, as the zip format wants its numbers: 0x0800 becomes 00 08. Higher bits than
    // the lowest 16 are dropped.
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}

void le32(std::string &out, std::uint32_t v)
{
    // The low half goes first, so 0x12345678 is written as 78 56 34 12.
    le16(out, v & 0xffff);
    le16(out, v >> 16);
}

// A zip archive whose entries are stored as they are (method 0).
std::string zipArchive(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string out;
    // The directory is collected here while headers and contents go to `out`, because it has to
    // follow the last entry.
    std::string central;
    for (const auto &[name, content] : entries) {
        const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef *>(content.data()), uInt(content.size()));
        // Taken before the header is appended, since the directory must point at its first byte.
        // The first entry has a header of 30 bytes, a name of 10 and a content of 25, so the
        // second starts at 65.
        const std::uint32_t offset = std::uint32_t(out.size());
        out += "PK\x03\x04";
        le16(out, 20);
        le16(out, 0x0800); // names in UTF-8
        le16(out, 0);
        le16(out, 0);
        // The date field in DOS form: 0x21 is month 1, day 1 of year 0, which is 1 January 1980.
        // Zero would name no valid month or day.
        le16(out, 0x21);
        le32(out, crc);
        // Compressed and plain size are the same number because the content is stored as it is.
        le32(out, std::uint32_t(content.size()));
        le32(out, std::uint32_t(content.size()));
        le16(out, unsigned(name.size()));
        le16(out, 0);
        out += name;
        out += content;

        central += "PK\x01\x02";
        le16(central, 20);
        le16(central, 20);
        le16(central, 0x0800);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, std::uint32_t(content.size()));
        le32(central, std::uint32_t(content.size()));
        le16(central, unsigned(name.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended, as the end record gives the place where the
    // directory begins.
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    out += "PK\x05\x06";
    le16(out, 0);
    le16(out, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same in a
    // single-part archive.
    le16(out, unsigned(entries.size()));
    le16(out, unsigned(entries.size()));
    le32(out, std::uint32_t(central.size()));
    le32(out, centralOffset);
    le16(out, 0);
    return out;
}

Json put(Drive &drive, const Json &folder, const std::string &name, std::int64_t owner, const std::string &content,
         int pages = 1)
{
    // The content is stored first because the file record refers to it by hash. The size is in
    // bytes, not characters: "季度报表" counts as 12.
    const std::string md5 = drive.putContent(content);
    return drive.addFile(id(folder, "folderid"), name, owner, md5, std::int64_t(content.size()), pages);
}

void star(Store &store, std::int64_t user, const std::string &type, const std::string &itemId, const std::string &name)
{
    const std::string me = std::to_string(user);
    // The key has the form the favourites routes use, such as "10001:folder:" and the id, so a
    // seeded star can be taken off there.
    store.put("stgmarks", me + ":" + type + ":" + itemId, me, Json{{"markid", itemId}, {"marktype", type}, {"name", name}});
}

void seedDemoDrive(Store &store, Drive &drive)
{
    const Json root = drive.root(kDemo);
    const Json project = drive.addFolder(id(root, "folderid"), "项目资料", kDemo);
    put(drive, project, "需求说明.docx", kDemo, "需求说明：三页的文档。", 3);
    put(drive, project, "设计评审.pdf", kDemo, "%PDF-1.4\n% 设计评审，五页\n", 5);
    put(drive, project, "季度报表.xlsx", kDemo, "季度报表");
    put(drive, project, "产品介绍.pptx", kDemo, "产品介绍", 12);

    const Json photos = drive.addFolder(id(root, "folderid"), "照片", kDemo);
    put(drive, photos, "大图.png", kDemo, picture(4000, 3000, 1));
    put(drive, photos, "全景.png", kDemo, picture(6000, 300, 2));
    for (int i = 1; i <= 4; ++i)
        put(drive, photos, "小图" + std::to_string(i) + ".png", kDemo, picture(64 * i, 48 * i, i + 2));

    put(drive, root, "资料包.zip", kDemo,
        zipArchive({{"说明.txt", "资料包里的说明。\n"}, {"数据/清单.csv", "序号,名称\n1,样品\n"}}));
    put(drive, root, "说明.txt", kDemo, "这是演示网盘。\n");
    // The length 12 is needed because the literal starts with a zero byte, where a plain C string
    // would end. The literal is split after \x18 since the following "f" would otherwise be read
    // as another hex digit. With the filler the file has 4108 bytes.
    put(drive, root, "演示.mp4", kDemo, std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(4096, '\x11'));
    put(drive, root, "二〇二六年第四季度华东区域市场推广活动总结与下一年度工作计划（征求意见稿）.docx", kDemo,
        "长文件名的文档", 2);

    const Json meetings = drive.addFolder(id(root, "folderid"), "会议文件", kDemo, drive::kMeetingRoot);
    const Json weekly = drive.addFolder(id(meetings, "folderid"), "每周例会", kDemo, drive::kMeetingFolder);
    put(drive, weekly, "例会纪要.docx", kDemo, "例会纪要", 2);

    // A folder 王芳 owns and shares with the demo user.
    Json shared = drive.addFolder(id(root, "folderid"), "王芳的共享", kWangFang, drive::kSharedFolder);
    put(drive, shared, "市场计划.pptx", kWangFang, "市场计划", 8);
    // The key must match the id and user in the record, because reachableFile and the removal
    // routes build it again from those parts. Type 0 places the grant under "share" in the
    // folder's details.
    store.put("stgshares", "folder:" + id(shared, "folderid") + ":10001", "10001",
              Json{{"sharetype", "folder"}, {"shareid", id(shared, "folderid")}, {"userid", "10001"},
                   {"right", "read"}, {"type", 0}, {"sharer", "10002"}});

    const Json enterprise = drive.addFolder(id(root, "folderid"), "企业网盘", kDemo, drive::kEnterpriseRoot);
    const Json rnd = drive.addFolder(id(enterprise, "folderid"), "研发部", kDemo, drive::kDepartment);
    drive.addFolder(id(rnd, "folderid"), "部门回收站", kDemo, drive::kDepartmentRecycle);
    put(drive, rnd, "研发规范.pdf", kDemo, "%PDF-1.4\n研发规范\n", 4);

    star(store, kDemo, "folder", id(project, "folderid"), "项目资料");
    // By now the root holds four files, so there is a second one; at() would throw if there were
    // not.
    const Json notes = drive.files(id(root, "folderid")).at(1);
    star(store, kDemo, "file", id(notes, "fileid"), notes.value("filename", std::string()));

    // recycleBin lists an item when its mark is 1 and its recycler is the caller's id as text, so
    // both are set on the record after the file exists.
    Json draft = put(drive, root, "旧草稿.txt", kDemo, "一份旧草稿");
    draft["recycle"] = 1;
    draft["recycler"] = "10001";
    draft["recycletime"] = drive.now();
    drive.saveFile(draft);

    for (std::int64_t user = 10002; user <= 10004; ++user) {
        const Json other = drive.root(user);
        put(drive, other, "个人笔记.txt", user, "用户 " + std::to_string(user) + " 的笔记\n");
    }
}

void addLargeFolder(Store &store, Drive &drive)
{
    const Json root = drive.root(kDemo);
    const Json big = drive.addFolder(id(root, "folderid"), "大量文件", kDemo);
    // One stored content serves all the files below. It is 16 bytes long, and the literal filesize
    // in the records has to change with it.
    const std::string md5 = drive.putContent("一个小文件\n");
    for (int i = 0; i < 100; ++i)
        drive.addFolder(id(big, "folderid"), "子文件夹" + std::to_string(i), kDemo);
    // Names are known to be free: written directly, not through freeName.
    const double now = drive.now();
    // 9,900 files and the 100 subfolders above make the 10,000 entries.
    for (int i = 0; i < 9900; ++i) {
        const std::string fileId = "f" + std::to_string(store.nextId("stgfile", 1000));
        const std::string name = "文件" + std::to_string(i) + ".txt";
        drive.saveFile(Json{{"fileid", fileId}, {"filename", name}, {"filetype", "txt"}, {"filesize", 16},
                            {"modifytime", now}, {"createtime", now}, {"owner", "10001"}, {"creater", "10001"},
                            {"parentfolder", id(big, "folderid")}, {"srcid", fileId}, {"canflag", 1}, {"pages", 1},
                            {"recycle", 0}, {"description", name}, {"md5", md5}});
    }
}

} // namespace

void seedDrive(Store &store, Drive &drive, bool largeFolder)
{
    // Held over both parts, so the test of a flag and the seeding that follows belong together.
    auto lock = store.lock();
    if (!store.meta("driveseeded")) {
        SQLite::Transaction tx(store.db());
        seedDemoDrive(store, drive);
        // The flag is set in the same transaction as the data. If seeding throws, the transaction
        // rolls back both, and the next start begins again from nothing.
        store.setMeta("driveseeded", "1");
        tx.commit();
    }
    // A flag of its own lets the large folder be added later to a store that already has the demo
    // drive.
    if (largeFolder && !store.meta("largefolder")) {
        SQLite::Transaction tx(store.db());
        addLargeFolder(store, drive);
        store.setMeta("largefolder", "1");
        tx.commit();
    }
}
