#include "engine/system/SystemCommandFixture.h"
#include "core/stream/TStream.h"
#include "engine/system/commands/TScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A function whose run sums its integer and float arguments, and records
// every argument it got.
class TFakeScript : public TScript
{
public:
    TFakeScript(const char* functionName, const char* type, std::vector<int32_t> parameterTypes, int thread = 0)
    {
        name = TName(functionName);
        returnType = TName(type);
        threadFlag = thread;
        parameterCount = static_cast<int32_t>(parameterTypes.size());
        for (size_t i = 0; i < parameterTypes.size(); ++i)
            parameters[i].type = parameterTypes[i];
        record = {0, TName("module")};
    }
    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override { return 0; }
    void Run(TVariableValue* result) override
    {
        ++runs;
        arguments.assign(parameters, parameters + parameterCount);
        float sum = 0;
        for (int i = 0; i < parameterCount; ++i)
            sum += parameters[i].type == TypeFloat ? parameters[i].scalar.real : parameters[i].scalar.integer;
        *result =
            returnType == TName("float") ? TVariableValue::Float(sum) : TVariableValue::Int(static_cast<int>(sum));
    }

    TScriptRecord record;
    int runs = 0;
    std::vector<TVariableValue> arguments;
};

class TFakeThread : public TScriptThread
{
public:
    TFakeThread(const char* threadName, const char* function)
    {
        name = TName(threadName);
        record = {0, TName(function)};
    }
    const TScriptRecord* GetRecord() const override { return &record; }
    TScriptRecord record;
};

class TFakeScriptManager : public TScriptManager
{
public:
    int GetFunctionCount() override { return static_cast<int>(functions.size()); }
    TScript* GetFunction(int index) override { return functions[index]; }
    TScript* FindFunction(const TName* name) override
    {
        for (TScript* function : functions)
        {
            if (function->name == *name)
                return function;
        }
        return nullptr;
    }
    int GetThreadCount() override { return static_cast<int>(threads.size()); }
    TScriptThread* GetThread(int index) override { return threads[index]; }
    void Load(TStream* stream) override
    {
        char text[16] = {};
        stream->Read(text, sizeof(text) - 1);
        loaded = text;
    }
    void Save(TStream* stream) override { stream->WriteText("saved scripts"); }
    void Rebuild() override { ++rebuilds; }

    std::vector<TScript*> functions;
    std::vector<TScriptThread*> threads;
    std::string loaded;
    int rebuilds = 0;
};

class ScriptCommandsTest : public SystemCommandTest
{
protected:
    // The names are made once the fixture's name manager exists.
    void SetUp() override
    {
        SystemCommandTest::SetUp();
        add = std::make_unique<TFakeScript>("add", "int", std::vector<int32_t>{TScript::TypeInt, TScript::TypeInt});
        scale = std::make_unique<TFakeScript>("scale", "float",
                                              std::vector<int32_t>{TScript::TypeFloat, TScript::TypeInt});
        greet = std::make_unique<TFakeScript>("greet", "void", std::vector<int32_t>{TScript::TypeName});
        wander = std::make_unique<TFakeScript>("wander", "void", std::vector<int32_t>{}, 1);
        vector = std::make_unique<TFakeScript>("vector", "int", std::vector<int32_t>{TVariableValue::TypeFloat4});
        walker = std::make_unique<TFakeThread>("walker", "wander");
        scripts.functions = {add.get(), scale.get(), greet.get(), wander.get(), vector.get()};
        scripts.threads = {walker.get()};
        g_ScriptManager = &scripts;
    }
    void TearDown() override
    {
        g_ScriptManager = nullptr;
        SystemCommandTest::TearDown();
    }

    std::unique_ptr<TFakeScript> add, scale, greet, wander, vector;
    std::unique_ptr<TFakeThread> walker;
    TFakeScriptManager scripts;
};

TEST_F(ScriptCommandsTest, RunReadsEachValueByItsParameterTypeAndPrintsTheResult)
{
    EXPECT_EQ(Run("script.run add 2 3"), std::vector<std::string>{"return 5"});
    EXPECT_EQ(Run("script.run scale 1.5 2"), std::vector<std::string>{"return 3.500000"});

    ASSERT_EQ(scale->arguments.size(), 2u);
    EXPECT_EQ(scale->arguments[0].type, TVariableValue::TypeFloat);
    EXPECT_EQ(scale->arguments[0].scalar.real, 1.5f);
    EXPECT_EQ(scale->arguments[1].type, TVariableValue::TypeInt);
    EXPECT_EQ(scale->arguments[1].scalar.integer, 2);
}

// A function that returns nothing prints nothing.
TEST_F(ScriptCommandsTest, VoidFunctionsPrintNoResult)
{
    EXPECT_TRUE(Run("script.run greet visitor").empty());
    EXPECT_EQ(greet->runs, 1);
    ASSERT_EQ(greet->arguments.size(), 1u);
    EXPECT_EQ(greet->arguments[0].type, TVariableValue::TypeName);
    EXPECT_EQ(greet->arguments[0].name, TName("visitor"));
}

TEST_F(ScriptCommandsTest, RunReportsWhatKeepsTheFunctionFromRunning)
{
    EXPECT_EQ(Run("script.run add 1 2 3"),
              std::vector<std::string>{"^Ierror: 'add' script function requires 2 parameters"});
    EXPECT_EQ(Run("script.run add 1"),
              std::vector<std::string>{"^Ierror: 'add' script function requires 2 parameters"});
    EXPECT_EQ(Run("script.run nothing"), std::vector<std::string>{"^Ierror: undefined 'nothing'"});
    EXPECT_EQ(Run("script.run vector 1"),
              std::vector<std::string>{"^Ierror: 'vector' script function requires unsupported type"});
    EXPECT_EQ(add->runs, 0);
    EXPECT_EQ(vector->runs, 0);
}

TEST_F(ScriptCommandsTest, ListShowsFunctionsAndThreadFunctions)
{
    EXPECT_EQ(Run("script.list"), (std::vector<std::string>{"   ^kadd|320module int 2 parameters",
                                                            "   ^kscale|320module float 2 parameters",
                                                            "   ^kgreet|320module void 1 parameters",
                                                            "   ^Fwander|320module void 0 parameters(thread function)",
                                                            "   ^kvector|320module int 1 parameters"}));
    EXPECT_EQ(Run("script.list re"), std::vector<std::string>{"   ^kgreet|320module void 1 parameters"});
}

TEST_F(ScriptCommandsTest, StatusListsTheThreads)
{
    EXPECT_EQ(Run("script.status"), std::vector<std::string>{"   walker|320wander"});
}

TEST_F(ScriptCommandsTest, SaveLoadAndRebuildUseTheScriptManager)
{
    EXPECT_TRUE(Run("script.save scripts.bin").empty());
    EXPECT_EQ(ReadWholeFile(Root() / "scripts.bin"), "saved scripts");
    EXPECT_TRUE(Run("script.load scripts.bin").empty());
    EXPECT_EQ(scripts.loaded, "saved scripts");
    Run("script.rebuild");
    EXPECT_EQ(scripts.rebuilds, 1);

    Run("script.load missing.bin");
    EXPECT_NE(LogText().find("missing.bin"), std::string::npos);
}

TEST_F(ScriptCommandsTest, RunCompletesFunctionNamesWithTheirReturnTypes)
{
    TCompletionList completions;
    TCompletionList descriptions;
    manager->GetCompletion("script.run ", completions, descriptions);
    ASSERT_EQ(completions.Count(), 5);
    EXPECT_STREQ(completions[0].c_str(), "script.run add ");
    EXPECT_STREQ(descriptions[0].c_str(), "int");
    EXPECT_STREQ(completions[4].c_str(), "script.run wander ");
    EXPECT_STREQ(descriptions[4].c_str(), "void ^l(thread function)");
}

TEST_F(ScriptCommandsTest, WithoutAScriptSystemEachCommandSaysSo)
{
    g_ScriptManager = nullptr;
    for (const char* line : {"script.rebuild", "script.save a.bin", "script.load a.bin", "script.run add 1 2",
                             "script.list", "script.status"})
        EXPECT_EQ(Run(line), std::vector<std::string>{"^Ierror: no script system"}) << line;
}

TEST_F(ScriptCommandsTest, SetArgumentFillsOnlyExistingParameters)
{
    TScript::SetArgument(1, TVariableValue::Int(9), add.get());
    EXPECT_EQ(add->parameters[1].scalar.integer, 9);

    TScript::SetArgument(2, TVariableValue::Int(4), add.get());
    TScript::SetArgument(-1, TVariableValue::Int(4), add.get());
    EXPECT_EQ(add->parameters[2].type, TVariableValue::TypeNone);
    EXPECT_NE(LogText().find("TScript::SetArgument(): error: 'add': no parameter 2 (2 parameters)"), std::string::npos);
}

} // namespace
