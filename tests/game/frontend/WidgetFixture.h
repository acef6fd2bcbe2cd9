#pragma once
// The widgets over the toolkit fixture: roots of the registered widget
// classes placed on the screen, and input frames of a chosen length driven
// straight through an item's input traversal.
#include "UIFixture.h"

#include "engine/input/TInputBind.h"
#include "game/frontend/TUIButton.h"

#include <string>

// The journal canvas that also journals outlines and lines, and takes quads
// (counted) without drawing them.
class TWidgetCanvas : public TUIJournalCanvas
{
public:
    TShader* GetShader(int /*kind*/) override { return nullptr; }
    TCanvasVertex* AllocTriangleVertices2D(int count, TShader* /*shader*/, TTexture* texture) override
    {
        g_UIJournal.push_back("quads " + std::to_string(count / 6) + (texture ? " textured" : ""));
        allocations.emplace_back(static_cast<size_t>(count), TCanvasVertex{});
        return allocations.back().data();
    }
    void DrawRectangle(float left, float top, float right, float bottom, const TColor& color) override
    {
        g_UIJournal.push_back("rectangle " + Number(left) + "," + Number(top) + " " + Number(right) + "," +
                              Number(bottom) + " alpha " + Number(color.a));
    }
    void DrawLine(float x0, float y0, float x1, float y1, const TColor& /*color*/) override
    {
        g_UIJournal.push_back("line " + Number(x0) + "," + Number(y0) + " " + Number(x1) + "," + Number(y1));
    }
    static std::string Number(float value)
    {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }

    // Every quad's vertices, in the order they were asked for.
    std::deque<std::vector<TCanvasVertex>> allocations;
};

class WidgetTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        g_CanvasManager = &widgetCanvas;
    }
    void TearDown() override
    {
        g_CanvasManager = &canvas;
        UITest::TearDown();
    }
    template <class T>
    T* Widget(const char* className, const char* itemName, float x, float y, float width, float height)
    {
        auto* item = static_cast<T*>(ui->CreateItem(className, itemName, width, height));
        item->SetPosition(TVector(x, y, 0.0f, 1.0f));
        return item;
    }
    TUIButton* Button(const char* itemName, float x, float y, float width, float height)
    {
        return Widget<TUIButton>("TUIButton", itemName, x, y, width, height);
    }
    // One input frame of dt seconds over the item's tree with the cursor at
    // (x, y) and the click flag as given; answers the flag as left.
    int Step(TUIItem* item, float dt, float x, float y, int click)
    {
        // As the manager's update does: the cursor is the manager's too.
        ui->cursorPosition = TVector(x, y, 0.0f, 1.0f);
        item->ProcessInput(dt, ui->cursorPosition, &click, ui->pCapture);
        return click;
    }
    // Journal entries that start with the label.
    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& line : g_UIJournal)
            count += line == entry ? 1 : 0;
        return count;
    }

    TWidgetCanvas widgetCanvas;
};
