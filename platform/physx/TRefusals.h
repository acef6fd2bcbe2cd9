#pragma once
// Lets tests make the SDK refuse its next creation of one kind, as it would
// when it runs out of resources. Each request refuses exactly one creation.

enum class TRefusedCreation
{
    Sdk,
    Scene,
    Actor,
    Mesh,
    Joint,
};

void RefuseNextCreation(TRefusedCreation kind);
// True (and the request used up) when the next creation of that kind is to
// be refused.
bool TakeRefusal(TRefusedCreation kind);
