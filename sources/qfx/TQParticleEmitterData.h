#pragma once
// TQParticleEmitterData: the qFX emitter data record. GetParameter and the
// ids 5, 10, 11, 16, 18 and 19 of SetParameter are not provided (fatal
// "unimplemented"). A full record ignores AddArea with a log line.

#include "engine/particle/TParticleEmitterData.h"

class TClassDescription;

class TQParticleEmitterData : public TParticleEmitterData
{
public:
    TQParticleEmitterData() = default;
    TQParticleEmitterData(const TQParticleEmitterData& other) = default;

    uint32_t* GetFlags() override { return &flags; }
    TParticleEmitterData* GetEmitEmitter() override { return pEmitEmitter; }
    int32_t GetParameter(int32_t id) override;
    int32_t SetParameter(int32_t id, TParticleValue value1, TParticleValue value2, int32_t propagate) override;
    int32_t SetSubParameter(int32_t id, int32_t index, TParticleValue value1, TParticleValue value2) override;
    void SetTexture(TTexture* texture) override;
    TTexture* GetTexture() override { return pTexture; }
    int32_t GetAreaCount() override { return areaCount; }
    TParticleArea* GetArea(int32_t index) override { return &areas[index]; }
    void AddArea(TName name, int32_t kind, const TVector& position, float radius, float strength) override;
    int32_t GetSubEmitterCount() override { return subEmitterCount; }
    TParticleEmitterData* GetSubEmitter(int32_t index) override { return aSubEmitter[index]; }

    // The sub-emitter and area counts within what the record holds.
    int32_t SubEmitters() const;
    int32_t Areas() const;
    // Cuts counts from an image to what the record holds, with a log line.
    void CheckCounts(const char* where);
    // The particles a system of this data holds: |particle count|, INT_MIN
    // as 0, at most MaxParticles (cut with a log line).
    int32_t ParticleCapacity() const;

    // Far above the game's own effects (60 at most). Every system of the
    // data gets its whole array at its start, zeroed, chained and stepped
    // every frame: a damaged record asking for more would make each system
    // that the load of an image starts cost megabytes and milliseconds.
    static constexpr int32_t MaxParticles = 1024;
    // Levels of sub-emitters that texture changes and spawns descend.
    static constexpr int MaxDepth = 16;
    // Levels of sub-emitters a loaded image may chain below a record; the
    // game's own effects chain none.
    static constexpr int MaxChainDepth = 4;

    static TClassDescription& GetDescription();

private:
    void _SetTexture(TTexture* texture, int depth);
    int32_t _SetOwn(int32_t id, TParticleValue value1, TParticleValue value2);
};
