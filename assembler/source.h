// What Compile reads from (source lines) and writes to (the message list).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The source as a list of lines of 8-bit text, as the editor or a file holds it.
class SourceText {
public:
    virtual ~SourceText() = default;
    virtual int LineCount() const = 0;
    // Line i (0-based); the view stays valid until the source changes. The passes of a
    // large source call it from several threads at once, so it must change nothing.
    virtual std::string_view Line(int i) const = 0;
    // How many bytes past the end of any line may be read (and ignored), so that a
    // scan can look at 16 bytes at a time.
    virtual size_t Slack() const { return 0; }
};

// The message list: Compile empties it and appends one line per message.
// Message texts are UTF-8.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void Clear() = 0;
    virtual void Append(const std::string& line) = 0;
};

// Source lines held in memory.
class LineList : public SourceText {
public:
    LineList() = default;
    explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    std::string_view Line(int i) const override { return lines_[static_cast<size_t>(i)]; }
    std::vector<std::string>& lines() { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Lines that point into one buffer held elsewhere (a file read in one go).
class LineViews : public SourceText {
public:
    LineViews() = default;
    explicit LineViews(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
    int LineCount() const override { return static_cast<int>(lines_.size()); }
    std::string_view Line(int i) const override { return lines_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string_view> lines_;
};

// A whole file's bytes and where each of its lines starts: four bytes per line, read
// in one go. Lines end at CR LF, LF or CR, as in SplitSourceLines.
class SourceBuffer : public SourceText {
public:
    // Sources beyond this are refused: no Z80 program comes near it, and the line
    // table's 32-bit offsets and int line numbers stay far from wrapping.
    static constexpr size_t kMaxBytes = size_t{1} << 30;

    static constexpr size_t kSlack = 16;

    SourceBuffer() = default;
    SourceBuffer(const SourceBuffer&) = delete;  // the lines point into it
    SourceBuffer& operator=(const SourceBuffer&) = delete;
    // False (and an empty source) when the text is larger than kMaxBytes.
    bool Assign(std::string text);
    // The same over bytes held elsewhere (a mapped file), which stay unchanged while the
    // buffer is in use and are followed by at least kSlack bytes that may be read.
    bool AssignView(std::string_view text);
    int LineCount() const override { return static_cast<int>(starts_.size()); }
    std::string_view Line(int i) const override;
    size_t Slack() const override { return kSlack; }

private:
    void IndexLines();
    std::string owned_;      // the text when it is the buffer's own, then kSlack bytes of no line
    std::string_view text_;  // the text, without the slack
    std::vector<uint32_t> starts_;
};

// Messages kept in memory.
class MessageLog : public MessageSink {
public:
    void Clear() override { lines.clear(); }
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Cuts a text into lines at CR LF, LF or CR. A final line break does not start
// another line, so "A\nB\n" is two lines and "" is none. The views point into text.
std::vector<std::string_view> SplitSourceLines(std::string_view text);
