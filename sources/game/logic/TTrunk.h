#pragma once
// TTrunk (class type 158): a log of the level's pool. Logs wait hidden until
// the sawmill spawns them, are released into play and consumed by the truck
// or the chip machine. Like a tree, a log listens to its prop's activation
// (its body exists only while the prop holds its full-detail instance) and
// is synchronised between the players of a game.

#include "core/math/TMatrix.h"
#include "engine/render/props/TPropProxy.h"
#include "network/sync/TSyncObject.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TGameSaveContext;
class TProp;

class TTrunk : public TPropMethods, public TSyncObject
{
public:
    static constexpr uint16_t TypeId = 158;

    // Binds the body of the prop's instance; the first activation records
    // the spawn pose and hides the log, the later ones put the body back.
    void OnPropActivate(TProp* prop, TPropData* instance) override;
    // Stores the body's pose and drops it.
    void OnPropDeactivate(TProp* prop, TPropData* instance) override;

    // The sawmill puts the log out at its spawn pose, still, to wait for
    // its release.
    void Spawn();
    // The log is in play.
    void Release();
    // A machine took the log: it hides again; the host tells the clients.
    void Consume();

    // The "trunk" chunk's payload: 0, or 1 after logging the field.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    const TName* GetClassName() override;
    // The sync payload: 0, or 1 after logging. The reader answers 1 also
    // when the payload holds a body's record and no instance is free to
    // bind this log's body: the rest of the record is then left unread.
    void OnLoadSync(TSyncStream* stream) override;
    int LoadSync(TSyncStream* stream);
    int OnSaveSync(TSyncStream* stream) override;
    // A log given up goes to sleep and counts as idle a second later; a log
    // in play that another process takes over is put out again, its bodies
    // simulated on the host and following the sync payloads on the clients.
    void _SetControlPlayerId(int32_t id) override;

    static TClassDescription& GetDescription();

    // The log.
    TProp* pProp = nullptr;
    // In the prop's instance; null while inactive.
    TDynamicsBody* pBody = nullptr;
    // The log is in play.
    int32_t active = 0;
    // The log waits hidden.
    int32_t sleeping = 1;
    int32_t initialize = 1;
    // Spawned, waiting for its release.
    int32_t wakeup = 0;
    // Seconds since the spawn.
    float wakeupmovingdistance = 0.0f;
    // The spawn pose.
    TMatrix InitialBodyMatrix = TMatrix(1.0f);
    TMatrix CurrentBodyMatrix = TMatrix(1.0f);
    float mpidletime = 0.0f;
    // Timer seconds of the last sync write; -1 never.
    float lastsynctime = -1.0f;
};
