#pragma once
// The update program's tests: a name manager, an unlocked file system and a
// log inside a fresh temporary folder, a listener and a message-box hook
// that record what they are given.
#include "PatchWriter.h"
#include "core/system/LogFixture.h"
#include "core/system/MessageBox.h"
#include "updater/BinaryPatch.h"
#include "updater/TUpdateListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TRecordingListener : public TUpdateListener
{
public:
    void OnFile(const char* text) override { events.push_back(std::string("file ") + text); }
    void OnStatus(int code, const char* text) override
    {
        events.push_back("status " + std::to_string(code) + (text ? std::string(" ") + text : ""));
    }
    void OnProgress(int stage, float percent) override
    {
        char line[64];
        snprintf(line, sizeof(line), "progress %d %g", stage, percent);
        events.push_back(line);
    }

    std::vector<std::string> events;
};

struct TShownBox
{
    std::string caption;
    std::string text;
    int style;
};

inline std::vector<TShownBox> g_ShownBoxes;

// A hook that records every box and answers that the user saw it.
inline bool RecordBox(const char* caption, const char* text, int style)
{
    g_ShownBoxes.push_back({caption, text, style});
    return true;
}

class UpdaterTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        Unlock();
        g_ShownBoxes.clear();
        g_UpdateListener = &listener;
    }
    void TearDown() override
    {
        g_UpdateListener = nullptr;
        g_MessageBoxHook = nullptr;
        BinaryPatchProgress = nullptr;
        LogTest::TearDown();
    }

    // One log line as the log writes it (no timer runs in tests).
    static std::string LogLine(int level, const std::string& text)
    {
        return "Add( " + std::to_string(level) + " , 0 , \"" + text + "\" );\n";
    }
    bool LogHas(int level, const std::string& text) const
    {
        return LogText().find(LogLine(level, text)) != std::string::npos;
    }

    // The log's last line.
    std::string LastLogLine() const
    {
        const std::string log = LogText();
        const size_t end = log.size() > 0 ? log.size() - 1 : 0;
        const size_t start = log.rfind('\n', end > 0 ? end - 1 : 0);
        return log.substr(start == std::string::npos ? 0 : start + 1);
    }

    TRecordingListener listener;
};

inline void WriteBytes(const std::string& path, const TBytes& bytes)
{
    std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline TBytes ReadBytes(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return TBytes(text.begin(), text.end());
}

inline TBytes TextBytes(const std::string& text)
{
    return TBytes(text.begin(), text.end());
}
