// CommandHost.h: the plug-in's commands registered in the CAD host run in the test process, with
// the current drawing's interface recording what the commands hand it (CommandInterface), and
// helpers that make entities the entity wrappers accept.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cad/tests/DrawingBuilder.h"
#include "plugin/ArxDbgPersistentObjReactor.h"
#include "plugin/MorvDoorLabelCmd.h"
#include "plugin/tests/ShellHost.h"

// Also records "Map?" lookups' answers from `maps` and "Assign <h1>,<h2>..." for a hand-made
// assignment; `onCommand` runs inside DoCommand (after the record).
class CommandInterface : public RecordingInterface {
public:
    using RecordingInterface::RecordingInterface;
    BOOL MapExists(const char* mapId) override { return maps.count(mapId) ? TRUE : FALSE; }
    void AssignManually(const CStringArray& handles) override
    {
        std::string line = "Assign ";
        for (INT_PTR i = 0; i < handles.GetSize(); ++i)
            line += (i ? "," : "") + std::string(handles[i].GetString());
        m_log2->push_back(line);
    }
    void DoCommand(int command) override
    {
        RecordingInterface::DoCommand(command);
        if (onCommand)
            onCommand(command);
    }
    void SetLog(std::vector<std::string>* log) { m_log2 = log; }

    std::set<std::string> maps;
    std::function<void(int)> onCommand;

private:
    std::vector<std::string>* m_log2 = nullptr;
};

class CommandHost : public ShellHost {
protected:
    void SetUp() override
    {
        ShellHost::SetUp();
        ArxDbgPersistentObjReactor::rxInit(); // the labels' frames are watched
        commands = std::make_unique<MorvDoorLabelCmd>();
        commands->registerCommands();
    }
    void TearDown() override
    {
        commands.reset();
        ShellHost::TearDown();
    }
    // The current drawing's recording interface, on or off.
    CommandInterface* Interface(bool on)
    {
        CString n;
        app->GetCurrentDrawingName(n);
        auto* iface = new CommandInterface(&log);
        iface->SetLog(&log);
        iface->m_on = on ? 1 : 0;
        app->m_drawings.Add(new CCadDwg(n, iface, nullptr));
        return iface;
    }
    // A line marked as a user entity whose map id is `mapId`.
    AcDbObjectId UserEntity(const char* mapId)
    {
        DrawingBuilder build(Db());
        AcDbObjectId id = build.Line();
        build.SetTags(id, {{XdataTag::kKeynoteId, mapId}, {XdataTag::kKeynoteText, "text"}, {XdataTag::kUserEntity, "Yes"}});
        return id;
    }
    DrawingBuilder Build() { return DrawingBuilder(Db()); }
    static std::string H(AcDbObjectId id) { return DrawingBuilder::Handle(id); }
    // The record lines that start with `prefix`.
    std::vector<std::string> Logged(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

    std::unique_ptr<MorvDoorLabelCmd> commands;
};
