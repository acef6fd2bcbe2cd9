/*
 * Runs the built program as a child process in a temporary folder laid out like the shipped one,
 * and watches it through its process id and the files it writes there. Start fills the folder and
 * launches the child; Logged, Log and File read its output from disk at each call. Ended, End and
 * Kill share the process id, which goes back to -1 once the child has been waited for, so that no
 * later call signals it again.
 */
#include "SecondProgram.h"

#include "ProgramRun.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The last lines of a text.
std::string LastLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    std::string last;
    // Five lines and a count of 2 start at index 3; the comparison keeps the unsigned difference
    // from wrapping when there are fewer lines than the count.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        last += lines[i] + "\n";
    return last;
}

} // namespace

void TSecondProgram::Start(const std::string& beforeLoop, const std::string& afterLoop)
{
    const fs::path shipped(QUELLARY_DATA_PATH);
    // Copied, not linked, because the start-up script in it is rewritten below; the levels are
    // only linked.
    fs::copy(shipped / "system", folder.Path() / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(shipped / data, folder.Path() / data);
    fs::create_directory_symlink(shipped / "data", folder.Path() / "data");
    for (const char* sub : {"tmp", "config", "documents"})
        fs::create_directory(folder.Path() / sub);
    const fs::path script = folder.Path() / "system/system.qcom";
    std::string text = ReadWholeFile(script);
    const size_t loop = text.find("device.run\n");
    if (loop == std::string::npos)
    {
        ADD_FAILURE() << "the shipped start-up script has no main loop";
        return;
    }
    // The later insertion comes first: putting beforeLoop in at the loop's offset moves the loop's
    // line, and the offset would no longer find its end.
    text.insert(loop + std::string("device.run\n").size(), afterLoop);
    text.insert(loop, beforeLoop);
    std::ofstream(script, std::ios::trunc) << text;
    pid = StartProgram(TIMBERFALL_PATH, folder.Path(), (folder.Path() / "tmp").string(), {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                        "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(),
                        "XDG_DOCUMENTS_DIR=" + (folder.Path() / "documents").string()});
}

bool TSecondProgram::Logged(const std::string& text) const
{
    return Log().find(text) != std::string::npos;
}

std::string TSecondProgram::Log() const
{
    return ReadWholeFile(folder.Path() / "system.log.js");
}

bool TSecondProgram::Ended()
{
    // WNOHANG makes this a poll that does not block. A child's status can be collected only once,
    // so it is kept for End and Ending.
    if (!ended && pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
    {
        ended = true;
        pid = -1;
    }
    return ended;
}

std::string TSecondProgram::Ending() const
{
    // Reads the status that Ended stored, so it describes the child only after Ended has returned
    // true.
    std::string text = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                           : "exit status " + std::to_string(WEXITSTATUS(status));
    text += "; its log ends:\n" + LastLines(Log(), 30);
    const std::string errors = LastLines(ReadWholeFile(folder.Path() / "stderr.txt"), 30);
    if (!errors.empty())
        text += "\nits error output ends:\n" + errors;
    return text;
}

int TSecondProgram::End()
{
    if (ended)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (pid <= 0)
        return -1;
    kill(pid, SIGTERM);
    const TProgramRun ended = WaitProgram(pid, folder.Path());
    pid = -1;
    return ended.exitCode;
}

void TSecondProgram::Kill()
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    WaitProgram(pid, folder.Path());
    pid = -1;
}

std::string TSecondProgram::File(const std::string& name) const
{
    const fs::path file = folder.Path() / name;
    return fs::exists(file) ? ReadWholeFile(file) : std::string();
}

TSecondProgram::~TSecondProgram()
{
    End();
}
