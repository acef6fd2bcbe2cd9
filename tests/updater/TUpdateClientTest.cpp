/*
 * Runs TUpdateClient against a scripted UpdateHost and checks both the bytes it sends and the
 * state it leaves behind. A test lists the host's answers in advance, points the client at the
 * host with Use, calls Request, Download or CheckSelfUpdate, and calls Finish before it compares
 * the recorded requests. Results show up in several places at once: the return code, the client's
 * fields, the listener's events, the stored security token, g_DownloadBuffer and the files on
 * disk. The token, the buffer and the files outlive a single call, so tests that loop over cases
 * or start a second download reset what the previous step left.
 */
#include "updater/TUpdateClient.h"

#include "ClientFixture.h"
#include "HostAnswers.h"
#include "UpdateInstallation.h"
#include "UpdaterFixture.h"
#include "WaitUntil.h"
#include "core/system/TRegistryKey.h"
#include "updater/TCom.h"
#include "updater/TDownloadBuffer.h"
#include "updater/TUpdateResult.h"
#include "updater/UpdateSettings.h"

#include <sys/stat.h>
#include <zlib.h>

#include <memory>

namespace {

// Gives the client a fixed identity, so that the expected request bytes can be built from the same
// literal names. RequestHead repeats those names, and a change to one in SetUp has to be made
// there too.
class UpdateClientTest : public UpdateClientFixture
{
protected:
    void SetUp() override
    {
        UpdateClientFixture::SetUp();
        // The system report asks the drawing and sound stand-ins.
        video = std::make_unique<EnvironmentOverride>("SDL_VIDEODRIVER", "offscreen");
        audio = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "dummy");
        client.user = TName("ann");
        client.password = TName("secret");
        client.language = TName("english");
        client.timeout = 1.0f;
    }
    void TearDown() override
    {
        // The fixture object is destroyed only after TearDown returns, so the overrides are
        // dropped by hand here. They go in the reverse order of SetUp and before the base class
        // takes down its own part.
        audio.reset();
        video.reset();
        UpdateClientFixture::TearDown();
    }

    // The head and names every request 2 starts with.
    TBytes RequestHead(uint32_t length) const
    {
        TBytes bytes;
        // The length counts the whole packet, these first four bytes included. With the type word
        // and five name words the head takes 8 + 20 = 28 bytes, and whatever a test appends must
        // already be counted in the length.
        AppendWord(bytes, length);
        AppendWord(bytes, 2);
        for (const char* name : {"timberfall", "1.0", "ann", "secret", "english"})
            AppendWord(bytes, TName(name).Value());
        return bytes;
    }

    // Writes a value under a type of the caller's choice, which the regular setters don't allow. A
    // failed ASSERT leaves only this function, so the calling test would carry on without the
    // value.
    void StoreRaw(const char* name, uint32_t type, const TBytes& bytes)
    {
        TRegistryKey key;
        ASSERT_NE(key.Open(TRegistryKey::Root(RegistryCurrentUser), UpdateSettingsKey, 1), 0u);
        ASSERT_EQ(key.WriteValue(name, type, bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    }

    std::unique_ptr<EnvironmentOverride> video;
    std::unique_ptr<EnvironmentOverride> audio;
};

// The token goes out behind its own byte count: a word holding 8, then the 8 token bytes, 12 bytes
// in all.
TBytes Identity(int64_t token)
{
    TBytes bytes;
    AppendWord(bytes, 8);
    AppendToken(bytes, token);
    return bytes;
}

TEST_F(UpdateClientTest, TheUpdateRequestCarriesTheIdentity)
{
    // The last two cases store a value of the wrong registry type. Such a value has to count as
    // absent: the DWORD 5 is not sent as a token, and the text "1" does not switch updating off,
    // so both requests carry the token 0.
    const struct
    {
        const char* name;
        std::function<void()> store;
        int64_t sent;
    } cases[] = {
        {"nothing stored", [] {}, 0},
        {"a stored token", [] { __StoreSecurityToken(0x1122334455667788); }, 0x1122334455667788},
        {"updating off", [] { __SetAutoUpdateEnabled(0); }, SecurityTokenDisabled},
        {"a token stored as a DWORD", [this] { StoreRaw("SecurityToken", RegistryTypeDword, {5, 0, 0, 0}); }, 0},
        {"Disabled stored as a text", [this] { StoreRaw("Disabled", RegistryTypeString, TextBytes("1")); }, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Without this a token or a Disabled value from the case before would still be there and
        // decide what is sent.
        RegistryDeleteKey(RegistryCurrentUser, UpdateSettingsKey);
        test.store();
        UpdateHost host({Answer({ResultAnswer(urLatestVersion)})});
        Use(host);
        EXPECT_EQ(TUpdateClient::Request(&client), urLatestVersion);
        host.Finish();
        // 8 bytes of length and type, 20 of names and 12 of identity make a 40-byte request.
        TBytes expected = RequestHead(8 + 20 + 12);
        const TBytes identity = Identity(test.sent);
        expected.insert(expected.end(), identity.begin(), identity.end());
        ASSERT_EQ(host.Requests().size(), 1u);
        EXPECT_EQ(host.Requests()[0], expected);
    }
    __SetAutoUpdateEnabled(1);
    EXPECT_EQ(__IsAutoUpdateEnabled(), 1);
    __SetAutoUpdateEnabled(0);
    EXPECT_EQ(__IsAutoUpdateEnabled(), 0);
}

// Unpacks the compressed report that starts at the given offset: a little-endian size word, then
// that many bytes of zlib data, which must reach exactly to the end of the request. The caller has
// to make sure that the four size bytes exist.
std::string Inflated(const TBytes& request, size_t at)
{
    const uint32_t size = request[at] | request[at + 1] << 8 | request[at + 2] << 16 | uint32_t(request[at + 3]) << 24;
    EXPECT_EQ(at + 4 + size, request.size());
    std::string text(32000, '\0');
    // uncompress takes the room available in length and puts the real size back into it. A report
    // that unpacks to more than 32,000 bytes gives Z_BUF_ERROR and fails the check below.
    uLongf length = text.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &length, request.data() + at + 4, size), Z_OK);
    text.resize(length);
    return text;
}

// One call to Request makes two exchanges here. The first sends the plain 40-byte identity request
// and is refused; the second sends the same head followed by the report, and its description
// supplies the new token. The call as a whole still returns 0.
TEST_F(UpdateClientTest, ARefusedIdentityIsFollowedByTheSystemReport)
{
    TTestDescription description;
    description.token = 0x0A0B0C0D0E0F1011;
    UpdateHost host({Answer({ResultAnswer(urSecurityError)}), Answer({DescriptionAnswer(description)})});
    Use(host);
    EXPECT_EQ(TUpdateClient::Request(&client), 0);
    host.Finish();
    const auto requests = host.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].size(), 40u);
    // The compressed report has no fixed size, so the expected length word is taken from the
    // request itself. What this checks is that the length matches the bytes really sent.
    const TBytes head = RequestHead(static_cast<uint32_t>(requests[1].size()));
    // Has to stop the test on failure, because std::equal and Inflated read this far into the
    // request without checking.
    ASSERT_GT(requests[1].size(), head.size() + 4);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), requests[1].begin()));
    const std::string report = Inflated(requests[1], head.size());
    EXPECT_EQ(report.rfind("<systeminfo>\n", 0), 0u);
    // The closing tag is 13 characters long, so nothing may follow it, not even a line break.
    EXPECT_EQ(report.substr(report.size() - 13), "</systeminfo>");
    EXPECT_EQ(__ReadSecurityToken(), 0x0A0B0C0D0E0F1011);
    EXPECT_EQ(listener.events, std::vector<std::string>{"status 16"});
}

TEST_F(UpdateClientTest, TheDescriptionFillsTheClient)
{
    TTestDescription description;
    description.versions = {{1, 5000, "1.1", "first line\nsecond line"}, {2, 70, "1.2b", ""}};
    description.variables = {{0, "data", "data"}};
    // A description without versions or languages. Sent second, it shows that a new description
    // replaces the lists of the one before instead of adding to them.
    TTestDescription empty;
    empty.versions.clear();
    empty.languages.clear();
    UpdateHost host({Answer({DescriptionAnswer(description)}), Answer({DescriptionAnswer(empty)})});
    Use(host);
    ASSERT_EQ(TUpdateClient::Request(&client), 0);
    EXPECT_EQ(client.resultCode, 2);
    EXPECT_EQ(client.accessLevel, 1);
    EXPECT_EQ(client.displayName, TName("Timberfall"));
    EXPECT_EQ(client.defaultLanguage, 1);
    ASSERT_EQ(client.languages.Count(), 2);
    EXPECT_EQ(client.languages[1], TName("deutsch"));
    ASSERT_EQ(client.versions.Count(), 2);
    EXPECT_EQ(client.versions[0].name, TName("1.1"));
    EXPECT_EQ(client.versions[0].downloadSize, 5000u);
    // A bare line feed from the host arrives in the client as a carriage return and line feed, the
    // form the dialog's edit text uses as well.
    EXPECT_STREQ(client.versions[0].description.Text(), "first line\r\nsecond line");
    EXPECT_EQ(client.versions[1].kind, 2);
    EXPECT_EQ(__ReadSecurityToken(), 0x0102030405060708);

    ASSERT_EQ(TUpdateClient::Request(&client), 0);
    EXPECT_EQ(client.versions.Count(), 0);
    EXPECT_EQ(client.languages.Count(), 0);
}

TEST_F(UpdateClientTest, HostileAnswersChangeNothing)
{
    TTestDescription good;
    good.versions = {{1, 10, "1.1", "text"}};
    // Each case starts from a fresh copy of the good description and changes one thing, so a
    // refusal can be traced to that change.
    auto with = [&good](auto change) {
        TTestDescription d = good;
        change(d);
        return DescriptionAnswer(d);
    };
    TBytes cut = DescriptionAnswer(good);
    cut.resize(cut.size() - 3);
    // Rewrites the low byte of the length word to fit the shortened packet. The packet is then
    // complete by its own count, and it is the missing content that must lead to the refusal. Only
    // this byte is adjusted, so the cut must not change the higher ones.
    cut[0] = static_cast<uint8_t>(cut.size());
    const struct
    {
        const char* name;
        TBytes answer;
    } cases[] = {
        {"language count", with([](TTestDescription& d) { d.languageCount = 0x7FFFFFFF; })},
        {"version count", with([](TTestDescription& d) { d.versionCount = 0xFFFFFFFF; })},
        {"variable count", with([](TTestDescription& d) { d.variableCount = 0x40000000; })},
        {"string past the end", with([](TTestDescription& d) { d.versions[0].description = std::string(3, 'x'); })},
        {"cut short", cut},
        {"short result", Packet(4, {1, 2, 3})},
        {"unknown type", Packet(9, {})},
    };
    // A known token, different from the one in the description, shows at the end of each round
    // whether a refused answer got as far as storing its own.
    __StoreSecurityToken(77);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        TBytes answer = test.answer;
        // The description built for this case is still well formed; it is damaged only here. The
        // byte is found by counting back from the packet's end, so the three-character text and
        // this offset belong together.
        if (std::string(test.name) == "string past the end")
        {
            // The description's length claims more than the packet holds.
            answer[answer.size() - 5] = 0x40;
        }
        listener.events.clear();
        UpdateHost host({Answer({answer})});
        Use(host);
        EXPECT_EQ(TUpdateClient::Request(&client), urInvalidPacket);
        EXPECT_EQ(listener.events, std::vector<std::string>{"status 13"});
        EXPECT_EQ(client.versions.Count(), 0);
        EXPECT_TRUE(client.displayName.IsEmpty());
        EXPECT_EQ(__ReadSecurityToken(), 77);
    }
}

// Damaged descriptions are read or refused, never read past their packet.
TEST_F(UpdateClientTest, DamagedDescriptionsAreReadOrRefused)
{
    TTestDescription description;
    description.versions = {{1, 10, "1.1", "one\ntwo"}, {3, 20, "1.2", "three"}};
    description.variables = {{0, "data", "data"}};
    const TBytes valid = DescriptionAnswer(description);
    // A small generator with a fixed seed, so every run damages the same bytes and a failing round
    // can be repeated. The lowest eight bits are dropped because they repeat after short periods
    // in a generator of this kind.
    uint32_t random = 5;
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    std::vector<TUpdateHostExchange> exchanges;
    for (int round = 0; round < 100; ++round)
    {
        TBytes damaged = valid;
        // Changes one to three bytes, and never the first eight, so length and type stay valid and
        // the damage reaches the description's contents. A byte may be drawn twice or receive the
        // value it had, which is one reason why a result of 0 is accepted as well as a refusal.
        for (int flips = 1 + next() % 3; flips > 0; --flips)
            damaged[8 + next() % (damaged.size() - 8)] = static_cast<uint8_t>(next());
        exchanges.push_back(Answer({damaged}));
    }
    UpdateHost host(exchanges);
    Use(host);
    for (int round = 0; round < 100; ++round)
    {
        const int result = TUpdateClient::Request(&client);
        ASSERT_TRUE(result == 0 || result == urInvalidPacket) << round;
    }
}

// Covers both ways into a download. First a stored header with 10 received bytes makes the client
// ask for the rest; then, with directory and header cleared, the whole payload comes in one chunk.
// Either way Download returns 0 only with the update already applied to readme.txt.
TEST_F(UpdateClientTest, DownloadsResumeAndApplyTheUpdate)
{
    WriteBytes("readme.txt", TextBytes("old"));
    TTestUpdate update;
    update.actions = {WholeFileAction("readme.txt", TextBytes("new readme"))};
    const TBytes payload = UpdatePayload(update);
    const uint32_t total = static_cast<uint32_t>(payload.size());
    TUpdateVersion version;
    version.name = TName("1.1");
    const std::string path = ".autoupdate/download/timberfall-1.0-1.1.qpatch";

    // A download begun before: its header and first bytes are kept.
    TDownloadHeader begun;
    begun.state = DownloadStateReceiving;
    // Differs on purpose from the client's project. The stored header must survive the resume
    // unchanged, while the file name and the request go by the client's own name.
    begun.project = TName("an older project name");
    begun.installedVersion = TName("1.0");
    begun.targetVersion = TName("1.1");
    begun.total = total;
    begun.receivedEnd = 10;
    begun.checksum = 0xC0FFEE;
    TBytes file(TDownloadHeader::Size);
    begun.ToBytes(file.data());
    file.insert(file.end(), payload.begin(), payload.begin() + 10);
    WriteBytes(path, file);
    __ResetSecurityToken();

    const TBytes rest(payload.begin() + 10, payload.end());
    UpdateHost host({Answer({ChunkAnswer(6, 10, rest, total)})});
    Use(host);
    EXPECT_EQ(TUpdateClient::Download(&client, version), 0);
    host.Finish();
    EXPECT_EQ(ReadBytes("readme.txt"), TextBytes("new readme"));
    // No token bytes after -1: the received end follows the language.
    TBytes expected;
    AppendWord(expected, 8 + 24 + 8);
    AppendWord(expected, 3);
    for (const char* name : {"timberfall", "1.0", "1.1", "ann", "secret", "english"})
        AppendWord(expected, TName(name).Value());
    // The resume point and the checksum come straight from the stored header. The length is 8 for
    // length and type, 24 for six names and 8 for these two words, 40 in all.
    AppendWord(expected, 10);
    AppendWord(expected, 0xC0FFEE);
    ASSERT_EQ(host.Requests().size(), 1u);
    EXPECT_EQ(host.Requests()[0], expected);
    EXPECT_EQ(g_DownloadBuffer.header.state, DownloadStateComplete);
    EXPECT_EQ(g_DownloadBuffer.header.project, TName("an older project name"));
    EXPECT_EQ(ReadBytes(".autoupdate/.backup/1.0/readme.txt"), TextBytes("old"));

    // A fresh download in a single chunk is stored and applied at once.
    std::filesystem::remove_all(".autoupdate");
    // The buffer is global and still holds the completed download, so removing the directory alone
    // would not give a fresh start.
    g_DownloadBuffer.header = TDownloadHeader();
    WriteBytes("readme.txt", TextBytes("old"));
    UpdateHost fresh({Answer({ChunkAnswer(6, 0, payload, total)})});
    Use(fresh);
    listener.events.clear();
    EXPECT_EQ(TUpdateClient::Download(&client, version), 0);
    EXPECT_EQ(ReadBytes("readme.txt"), TextBytes("new readme"));
    EXPECT_EQ(g_DownloadBuffer.header.project, TName("timberfall"));
    EXPECT_EQ(g_DownloadBuffer.header.total, total);
    ASSERT_FALSE(listener.events.empty());
    EXPECT_EQ(listener.events[0], "progress 0 0");
    TBytes stored = ReadBytes(path);
    ASSERT_EQ(stored.size(), TDownloadHeader::Size + payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), stored.begin() + TDownloadHeader::Size));
}

TEST_F(UpdateClientTest, PatchChunksOutsideTheirDataAreRefused)
{
    TUpdateVersion version;
    version.name = TName("1.1");
    const TBytes bytes(20, 'x');
    // Each bad chunk follows a good one that brings bytes 0 to 20 of 100. The first claims 21
    // bytes but carries 20, the second would end at 90 + 20 = 110, and the third names a total of
    // 200. The received end has to stay at 20 in each case.
    const struct
    {
        const char* name;
        TBytes answer;
    } cases[] = {
        {"size past the packet", ChunkAnswer(6, 0, bytes, 100, 21)},
        {"past the total", ChunkAnswer(6, 90, bytes, 100)},
        {"total changed", ChunkAnswer(6, 20, bytes, 200)},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        UpdateHost host({Answer({ChunkAnswer(6, 0, bytes, 100), test.answer})});
        Use(host);
        EXPECT_EQ(TUpdateClient::Download(&client, version), urInvalidPacket);
        EXPECT_EQ(g_DownloadBuffer.header.receivedEnd, 20u);
        std::filesystem::remove_all(".autoupdate");
        g_DownloadBuffer.header = TDownloadHeader();
    }

    // The version name becomes part of the download's file name, so separators of either kind and
    // the dot names are refused. This happens before .autoupdate is created, as the check after
    // the loop shows.
    for (const char* name : {"..", "a/b", "a\\b", "."})
    {
        SCOPED_TRACE(name);
        listener.events.clear();
        version.name = TName(name);
        EXPECT_EQ(TUpdateClient::Download(&client, version), urUpdateToCreateFile);
        EXPECT_EQ(listener.events, std::vector<std::string>{"status 9"});
    }
    EXPECT_FALSE(std::filesystem::exists(".autoupdate"));
}

TEST_F(UpdateClientTest, SelfUpdateStoresTheNewProgram)
{
    const TBytes program = TextBytes("the running update program");
    WriteBytes(UpdaterProgramFile, program);
    chmod(UpdaterProgramFile, 0755);
    const TBytes next = TextBytes("a newer update program, in three chunks");
    const uint32_t total = static_cast<uint32_t>(next.size());
    auto chunk = [&next, total](uint32_t from, uint32_t to) {
        return ChunkAnswer(7, from, TBytes(next.begin() + from, next.begin() + to), total);
    };
    // The new program is 39 bytes long and arrives as 10, 15 and 14 bytes. The second exchange
    // leaves out bytes 10 to 25, the third starts at 10 instead of 0, and the fourth sends a bare
    // result with no chunks.
    UpdateHost host({Answer({chunk(0, 10), chunk(10, 25), chunk(25, total)}),
                     Answer({chunk(0, 10), chunk(25, total)}), Answer({chunk(10, 25)}),
                     Answer({ResultAnswer(urUpdateRequired)})});
    Use(host);

    EXPECT_EQ(TUpdateClient::CheckSelfUpdate(&client), urUpdateRequired);
    EXPECT_EQ(ReadBytes(UpdaterNewProgramFile), next);
    EXPECT_EQ(std::filesystem::status(UpdaterNewProgramFile).permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0755));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(TUpdateClient::CheckSelfUpdate(&client), urInvalidPacket);
        // In the first round this also shows that the complete file stored by the earlier call is
        // gone, not just the partial one.
        EXPECT_FALSE(std::filesystem::exists(UpdaterNewProgramFile));
    }
    // The same code as after a full transfer, but no file this time: the return value alone does
    // not tell that a new program was stored.
    EXPECT_EQ(TUpdateClient::CheckSelfUpdate(&client), urUpdateRequired);
    EXPECT_FALSE(std::filesystem::exists(UpdaterNewProgramFile));
    host.Finish();

    TBytes request;
    AppendWord(request, 16);
    AppendWord(request, 1);
    AppendWord(request, static_cast<uint32_t>(program.size()));
    AppendWord(request, Checksum(program));
    ASSERT_EQ(host.Requests().size(), 4u);
    EXPECT_EQ(host.Requests()[0], request);

    // Without a running program there is no size or checksum to send. The client must return
    // before it connects, so the socket is closed first and has to be still -1 afterwards, and the
    // listener hears nothing.
    std::filesystem::remove(UpdaterProgramFile);
    __CloseSocket(&client);
    listener.events.clear();
    EXPECT_EQ(TUpdateClient::CheckSelfUpdate(&client), urUpdateSourceFileNotFound);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(client.socket, -1);
}

TEST_F(UpdateClientTest, AHostThatClosesEarlyEndsTheExchangeOnly)
{
    TUpdateHostExchange closing;
    closing.readRequest = false;
    closing.steps = {TUpdateHostStep{{}, 0, 0, true}};
    UpdateHost host({closing});
    Use(host);
    EXPECT_EQ(TUpdateClient::Request(&client), urServerConnectionTimeout);
    // Writing on to the closed connection fails instead of ending the process.
    TCom packet(2);
    packet.stream.Write(std::string(4096, 'x').data(), 4096);
    int result = 0;
    // The first sends after the other side has closed can still succeed, because the system
    // accepts the bytes before it learns of the close. So the send is repeated until it reports
    // failure.
    EXPECT_TRUE(WaitUntil([&] {
        result = TCom::Send(&packet, &client);
        return result != 0;
    }));
    EXPECT_EQ(result, 1);
}

TEST_F(UpdateClientTest, NoHostMeansNoConnection)
{
    // Nothing is expected to listen on port 1 of the local machine, so the connection attempt
    // itself fails.
    EnvironmentOverride nowhere(UpdateHostVariable, "127.0.0.1:1");
    EXPECT_EQ(TUpdateClient::Request(&client), urServerConnectionError);
    EXPECT_EQ(listener.events, std::vector<std::string>{"status 11"});
}

} // namespace
