#pragma once
// TGameSaveOwner: an object whose state a saved game stores as one chunk.
// The save context writes the chunk's marker and size around OnSaveGame
// and checks them around OnLoadGame; the owner writes and reads only its
// payload, through the context's primitives (and nested chunks). Both answer
// 0 on success and 1 on failure, having logged their own error.

class TGameSaveContext;

class TGameSaveOwner
{
public:
    virtual int OnSaveGame(TGameSaveContext& context) = 0;
    virtual int OnLoadGame(TGameSaveContext& context) = 0;

protected:
    ~TGameSaveOwner() = default;
};
