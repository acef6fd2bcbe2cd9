#pragma once
// TGameVehicle (class type 168): a machine's sync record. Record n of the
// level belongs to machine n (0 cutter, 1 puller, 2 sawmill crane, 3 lifter,
// 4 truck crane, 5 truck, 6 feller, 7 player on foot, 8 chip truck): the
// object through which the machine is synchronised, and what ties the index
// to the machine's vehicle, figure nodes and machine object. At most one of
// the machine pointers is set.

#include "core/math/TVector.h"
#include "engine/input/TInputState.h"
#include "network/sync/TSyncObject.h"

#include <cstdint>

class TClassDescription;
class TCrane;
class TGameSaveContext;
class TNode;
class TVehicle;
struct TChipTruck;
struct TCutter;
struct TFeller;
struct TLifter;
struct TPuller;
struct TTruckAutopilot;

class TGameVehicle : public TSyncObject
{
public:
    static constexpr uint16_t TypeId = 168;
    // The sawmill and truck cranes' class, which the crane manager describes.
    static constexpr uint16_t CraneTypeId = 160;

    const TName* GetClassName() override;
    // The machine's sync payload: the seconds since the last write, whether
    // it carries input only (a client's own machine), then, unless it does,
    // the body tree's pose (with the pose of the vehicle's second body when
    // that stands apart from the tree: the truck's trailer), the vehicle's
    // drive state and the machine's own values, and always the name label's
    // offset and the record's index.
    // The writer alone or on the host, the reader on a client, also put the
    // label into the game logic's table for the controlling player.
    void OnLoadSync(TSyncStream* stream) override;
    int OnSaveSync(TSyncStream* stream) override;
    // OnLoadSync's answer: 0, or 1 once a field is short or not finite (the
    // fields before it stay applied).
    int LoadSync(TSyncStream* stream);
    // The id stored; alone the machine simulates, in a game its figure
    // shows while somebody drives it, it simulates on the host and follows
    // the sync on clients (its trailer with it), and the sound player hears
    // it.
    void _SetControlPlayerId(int32_t id) override;

    // The crane's part of the payload: its controls, then its body tree's
    // pose; the reader hands the controls to the crane's interpolation over
    // dt and blends the pose over dt. 0, or 1 after logging the field.
    int _SaveCrane(TGameSaveContext& context);
    int _LoadCrane(TGameSaveContext& context, float dt);

    // The name label's offset in the machine's frame; w 0.
    TVector LabelOffset() const;
    // The record's machine index: its place among the game logic's
    // records, else its sync index.
    int MachineIndex() const;

    static TClassDescription& GetDescription();

    int32_t reserved = 0;
    // Null for machines without one (the cranes, the player on foot).
    TVehicle* pGameVehicle = nullptr;
    TNode* pSpotLight = nullptr;
    // The driver figure.
    TNode* pPlayer = nullptr;
    TNode* pParticles = nullptr;
    TNode* pExhaustParticle = nullptr;
    TNode* pExhaustParticle2 = nullptr;
    TCrane* pCrane = nullptr;
    TCutter* pCutter = nullptr;
    TChipTruck* pChipTruck = nullptr;
    TFeller* pFeller = nullptr;
    TLifter* pLifter = nullptr;
    TPuller* pPuller = nullptr;
    TTruckAutopilot* pTruck = nullptr;
    // The machine's input record: the vehicle's 7 actions from state 0, the
    // machine's own from state 7; zero at construction.
    TInputState keys{};
    // Engine-timer seconds of the last sync write; -1 never.
    float lastsynctime = -1.0f;
};
