#pragma once
// TResourceMethods: a resource listener. Managers that keep data tied to a
// repository (nodes, decals, props, input, localization, console ...)
// register with TResourceManager::AddMethod in their BeginManager and hear,
// in registration order, that a repository of a file name is about to be
// loaded, before anything is unloaded. The four further hooks are reserved:
// the resource manager never calls them.

class TResourceMethods
{
public:
    virtual ~TResourceMethods() = default;

    virtual void OnRepositoryLoad(const char* name) { (void)name; }

    virtual void OnResourceReserved1(void* argument) { (void)argument; }
    virtual void OnResourceReserved2(void* argument) { (void)argument; }
    virtual void OnResourceReserved3(void* argument) { (void)argument; }
    virtual void OnResourceReserved4(void* argument) { (void)argument; }
};
