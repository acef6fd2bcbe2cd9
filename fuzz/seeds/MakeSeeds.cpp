// Writes the first inputs of every fuzz target with the project's own
// writers: cluster saving, the repository writer, the packer, the script
// compiler, the state manager and the language-pack writer (and, through
// WriteSceneSeeds, images of scenes and automats; through WriteReaderSeeds,
// the writers of the readers that need no engine; through WriteNetworkSeeds,
// the game messages and sync records).
//
//     fuzz_seeds <folder>    writes <folder>/<target>/seed-<what>
#include "FuzzEnvironment.h"
#include "FuzzResource.h"
#include "RepositoryBuilder.h"

#include "core/cluster/TCluster.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "directx/render/materials/TDxShaderManager.h"
#include "engine/render/meshes/TVertexFormat.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TCommandProgram.h"
#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/resources/TResourceLink.h"
#include "engine/system/state/TStateManager.h"
#include "platform/d3d9/D3DXEffectFormat.h"
#include "platform/registry/TRegistryStore.h"
#include "qfx/TQFXParticleManager.h"
#include "engine/render/props/TPropManager.h"
#include "qgame/ballistics/TBallisticsManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "tools/content/DamageContent.h"
#include "tools/content/GameMaterialContent.h"
#include "engine/sound/TSoundManager.h"
#include "ux/manager/ControlManagers.h"
#include "ux/controls/TButton.h"
#include "ux/controls/TCheckBox.h"
#include "ux/controls/TComboBox.h"
#include "ux/forms/TForm.h"
#include "ux/controls/TGridView.h"
#include "ux/controls/TLabel.h"
#include "ux/forms/TLayer.h"
#include "ux/controls/TPictureBox.h"
#include "ux/controls/TSelector.h"
#include "ux/controls/TSlider.h"
#include "ux/controls/TTextBox.h"
#include "ux/controls/TTrackBar.h"
#include "ux/controls/TVScroller.h"
#include "ux/manager/TUXManager.h"
#include "xaudio2/TXAudio2SoundData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the program's own managers and writers and stores what they produce as seed files, one
// folder for each fuzz target. main starts the environment, calls a builder for each seed and
// passes the bytes to Seed, which puts them under s_Out. The builders work on the same global
// managers: they set their arrays, save, and take the arrays out again, so that one seed's objects
// stay out of the next. Saved states take a detour through a file in the fuzz folder. The order in
// main matters, since user ids registered by one builder remain for the images saved after it.
fs::path s_Out;

void Seed(const char* target, const char* what, const std::vector<uint8_t>& bytes)
{
    // Several seeds share a target's folder, so an existing one is accepted; the stream would not
    // create it.
    fs::create_directories(s_Out / target);
    std::ofstream(s_Out / target / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Seed(const char* target, const char* what, const std::string& text)
{
    // Stores the characters without a terminating null. Literals and const char pointers reach
    // this overload through std::string, so such a text ends at its first null.
    Seed(target, what, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Bytes(TMemoryStream& stream)
{
    // The buffer is asked for only when the stream holds bytes; an empty stream gives an empty
    // vector. The result is a copy and outlives the stream.
    const uint8_t* start = stream.GetSize() > 0 ? stream.GetBuffer(0) : nullptr;
    return start ? std::vector<uint8_t>(start, start + stream.GetSize()) : std::vector<uint8_t>();
}

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    // A file that cannot be opened yields an empty vector, not an error, so its seed would be a
    // file of no bytes.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Three fuzz resources: 1 depends on 2 and 3, 2 on 3, each naming a range
// of repository 0x70's bytes; saved with their link array.
std::vector<uint8_t> ResourceImage(uint32_t bytesOffset)
{
    // Both are static because the resources' link lists still point into links after the function
    // has returned.
    static TFuzzResource resources[3];
    static std::vector<TResourceLink> links;
    const char* names[] = {"seed_mesh", "seed_texture", "seed_shader"};
    for (int i = 0; i < 3; ++i)
    {
        resources[i].name = TName(names[i]);
        resources[i].kind = TResource::KindMesh + i;
        resources[i].repositoryId = 0x70;
        // Splits the 24 pattern bytes that main adds to the repository into three ranges of 8, at
        // bytesOffset + 0, + 8 and + 16.
        resources[i].offset = bytesOffset + 8 * i;
        resources[i].size = 8;
    }
    // The first resource now has two dependencies, the second one and the third none.
    TResource::AddDependency(&resources[0], &resources[1]);
    TResource::AddDependency(&resources[0], &resources[2]);
    TResource::AddDependency(&resources[1], &resources[2]);
    // The links move into one array, as an image holds them.
    links.clear();
    for (TFuzzResource& resource : resources)
    {
        for (DArray<TResourceLink, 1>* side : {&resource.dependencies, &resource.dependents})
        {
            for (int k = 0; k < side->Count(); ++k)
                links.push_back((*side)[k]);
        }
    }
    // A second pass is needed because push_back may move the vector: addresses into links are good
    // only once the last link is in. Both passes visit resources and sides in the same order, so
    // next always stands at the start of the run copied for this side.
    size_t next = 0;
    for (TFuzzResource& resource : resources)
    {
        for (DArray<TResourceLink, 1>* side : {&resource.dependencies, &resource.dependents})
        {
            // Read before Attach, which replaces the list being counted.
            const int n = side->Count();
            side->Attach(&links[next], n);
            next += n;
        }
    }
    // This manager is filled through its two fields and not through SetArray, so it is emptied the
    // same way after the save.
    g_FuzzResources.items = resources;
    g_FuzzResources.count = 3;
    TClusterManager* linkArray = g_Cluster->GetType(TResourceLink::TypeId).manager;
    linkArray->SetArray(TResourceLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {&g_FuzzResources, linkArray});
    g_FuzzResources.items = nullptr;
    g_FuzzResources.count = 0;
    linkArray->SetArray(TResourceLink::TypeId, nullptr, 0);
    return Bytes(stream);
}

// Every array manager of the program and the name manager.
std::vector<uint8_t> ProgramImage()
{
    // A manager of several arrays is named once: naming it twice would save
    // its memory block twice, which a load refuses.
    std::vector<TClusterManager*> managers;
    // Skips null as well as repeats, so callers can pass the result of a lookup without testing
    // it.
    const auto add = [&](TClusterManager* manager) {
        if (manager && std::find(managers.begin(), managers.end(), manager) == managers.end())
            managers.push_back(manager);
    };
    // The registry lists arrays, not managers: one with three arrays turns up three times here and
    // is kept once.
    for (int i = 0; i < g_Cluster->GetArrayCount(); ++i)
        add(g_Cluster->GetArrayEntry(i).manager);
    // Added by hand, since the loop above finds only managers that own an array.
    add(g_Cluster->FindMemoryManager(1));
    // The shader manager hands out its parameter blocks only to a data tool.
    if (auto* shaders = dynamic_cast<TDxShaderManager*>(g_ShaderManager))
        shaders->WriteBlocks(true);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, managers);
    return Bytes(stream);
}

// The mesh manager's three arrays: a mesh data of one surface with its
// instancing record, and a mesh drawing it.
std::vector<uint8_t> MeshImage()
{
    // Without a mesh manager the result is empty, and main then writes an empty seed.
    TDxMeshManager* meshes = TDxMeshManager::Instance();
    if (!meshes)
        return {};
    auto* data = static_cast<TDxMeshData*>(meshes->CreateMeshData(TName("MeshData_seed", 1)));
    // The codes 1 and 3 are the ones the rectangle among the reader seeds uses for its float3
    // position.
    const TVertexElement position{TName(), 1, 3, 0};
    TVertexFormat format;
    TVertexFormat::Set(&format, 1, &position);
    data->SetVertexFormat(&format);
    const TMeshSurface surface = {0, 0, 4, 0, 2, nullptr};
    data->SetGeometry(4, 6, &surface, 1);
    // Four positions of 12 bytes and six indices of 2 bytes: 48 + 12 = 60.
    data->size = 60;
    data->CreateInstancing(4, nullptr);
    // Index 0 is the record created above only if the manager held no mesh data before this
    // function ran.
    meshes->CreateMesh(nullptr)->pMeshData = meshes->GetMeshData(0);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, std::vector<TClusterManager*>{meshes});
    // The records were made by the manager itself, so there are no local arrays here; the three
    // are dropped so that later images do not contain them.
    for (uint32_t type : {43u, 42u, 41u})
        meshes->SetArray(type, nullptr, 0);
    return Bytes(stream);
}

// A particle level: two nodes, one with a node system and one with the
// emitter of a placed system, emitter data with a sub-emitter and an area.
std::vector<uint8_t> ParticleImage()
{
    // The vectors here get their final size at once, because the records below point at each
    // other's elements.
    std::vector<TNode> nodes(2);
    std::vector<TQParticleEmitterData> data(2);
    for (TQParticleEmitterData& record : data)
    {
        record.rate = {50.0f, 10.0f};
        record.lifetime = {1.0f, 0.5f};
        record.timeScale = {1.0f, 0.0f};
        record.burst = {4.0f, 1.0f};
        record.AddArea(TName("pull", 0), TParticleArea::KindTurbulence, TVector(1.0f, 0.0f, 0.0f), 3.0f, 2.0f);
    }
    std::vector<TQParticleEmitter> emitters(1);
    std::vector<TQParticleSystem> systems(1);
    std::vector<TQParticleNodeSystem> nodeSystems(1);
    // One record has a positive count and the other a negative one, so the image holds both signs.
    data[0].particleCount = 64;
    data[0].subEmitterCount = 1;
    // The second record is used twice: as the sub-emitter of the first and directly by the placed
    // emitter below.
    data[0].aSubEmitter[0] = &data[1];
    data[1].particleCount = -16;
    nodeSystems[0].pNode = &nodes[0];
    nodeSystems[0].pEmitterData = &data[0];
    // The object slot and the count are set by hand and have to agree: slot 0 filled, count 1.
    nodes[0].aObject[0] = &nodeSystems[0];
    nodes[0].objectCount = 1;
    emitters[0].pNode = &nodes[1];
    emitters[0].pEmitter = &data[1];
    emitters[0].pSystem = &systems[0];
    emitters[0].active = 1;
    // Closes the loop with pSystem above: emitter and system each name the other.
    systems[0].pEmitter = &emitters[0];
    nodes[1].aObject[0] = &emitters[0];
    nodes[1].objectCount = 1;

    TQFXParticleManager* particles = TQFXParticleManager::Instance();
    g_NodeManager->SetArray(TNode::TypeId, nodes.data(), 2);
    particles->SetArray(TParticleEmitterData::TypeId, data.data(), 2);
    particles->SetArray(TParticleEmitter::TypeId, emitters.data(), 1);
    particles->SetArray(TParticleSystem::TypeId, systems.data(), 1);
    particles->SetArray(TParticleNodeSystem::TypeId, nodeSystems.data(), 1);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {g_NodeManager, particles});
    g_NodeManager->SetArray(TNode::TypeId, nullptr, 0);
    // Relies on the four type ids following one another without a gap. A type outside this run
    // would keep its pointer to a vector that is about to be destroyed.
    for (uint32_t type = TParticleEmitterData::TypeId; type <= TParticleNodeSystem::TypeId; ++type)
        particles->SetArray(type, nullptr, 0);
    return Bytes(stream);
}

// Two game materials whose effects and sounds point at the image's emitter
// data and sound data, and their lookup table (memory block 101). Names user
// ids, so it is written after every other image.
// The UX records: two layers, the first bound to Enter, a transition style
// and the key-bound controls block naming the first layer.
std::vector<uint8_t> UXImage()
{
    static UX::TLayer layers[2];
    static UX::TTransitionStyle style{};
    style.id = TName("Default", 1);
    layers[0].AddBinding(TName("$Show", 1), TName("Enter", 1), UX::TKeyBinding::ScopeAlways);
    layers[0].SetRect(0.0f, 0.0f, 640.0f, 480.0f);
    g_UXLayerManager->SetArray(UX::TLayer::TypeId, layers, 2);
    g_UXManager->SetArray(UX::TTransitionStyle::TypeId, &style, 1);
    UX::TKeyBoundBlock block{};
    block.count = 1;
    // The block names the layer by type and index, not by address, so the handle means layers[0]
    // only while that array is set in the layer manager.
    block.aControl[0].handle = TClusterHandle::Make(UX::TLayer::TypeId, 0);
    // The block is a local variable; the manager is given null in its place before the function
    // returns.
    g_UXManager->SetBlock(0, &block, sizeof(block));
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {g_UXLayerManager, g_UXManager});
    g_UXLayerManager->SetArray(UX::TLayer::TypeId, nullptr, 0);
    g_UXManager->SetArray(UX::TTransitionStyle::TypeId, nullptr, 0);
    g_UXManager->SetBlock(0, nullptr, 0);
    return Bytes(stream);
}

// A form on layer 1 holding one control of each class with behaviour of its
// own, the composites with their parts, as the tools write forms.
std::vector<uint8_t> UXFormsImage()
{
    UX::TControlManagers& managers = UX::ControlManagers();
    static UX::TLayer layers[2];
    static UX::TForm form;
    // How the ten are shared out: 0 lies on the form, 1 and 2 in the selector, 3 and 4 in the
    // slider, 5 and 6 in the track bar, 7 and 8 are the grid's rows and 9 is the combo box's drop
    // button.
    static UX::TButton buttons[10];
    static UX::TLabel labels[3];
    static UX::TPictureBox pictures[2];
    static UX::TCheckBox checkBox;
    static UX::TSelector selector;
    static UX::TSlider slider;
    static UX::TTextBox textBox;
    static UX::TTrackBar trackBar;
    static UX::TVScroller scroller;
    static UX::TGridView grid;
    static UX::TComboBox combo;
    UX::TButton* rows = &buttons[7];
    // Has to agree with the layer the form is added to below, layers[1].
    form.LayerIndex = 1;
    form.Options = UX::TForm::OptionDraggable | UX::TForm::OptionFocusFirstTab;
    layers[1].AddForm(&form);
    form._BindKeys();
    for (UX::TControl* control : std::initializer_list<UX::TControl*>{&buttons[0], &labels[0], &pictures[0], &checkBox,
                                                                      &selector, &slider, &textBox, &trackBar,
                                                                      &scroller})
        form.AddChild(control);
    buttons[0]._BindKeys();
    // The length counts the characters without a terminator, so 2 for the two letters set next.
    buttons[0].Text.length = 2;
    buttons[0].Text.text[0] = u'O';
    buttons[0].Text.text[1] = u'K';
    // This label takes its text from an id, while the button above holds its characters itself;
    // the image thus has both forms.
    labels[0].Text.textId = TName("Cancel", 1);
    for (UX::TControl* part : std::initializer_list<UX::TControl*>{&buttons[1], &buttons[2], &labels[1]})
        selector.AddChild(part);
    // In the four composites made here the parts are added before _CopyFrom is called, so keep
    // that order when adding another.
    selector._CopyFrom(nullptr);
    // Both counts have to match what is filled in: two entries with one character each.
    selector.Items.valueCount = selector.Items.textCount = 2;
    selector.Items.texts[0].length = selector.Items.texts[1].length = 1;
    selector.Items.texts[0].text[0] = u'A';
    selector.Items.texts[1].text[0] = u'B';
    for (UX::TControl* part : std::initializer_list<UX::TControl*>{&buttons[3], &buttons[4], &pictures[1]})
        slider.AddChild(part);
    slider._CopyFrom(nullptr);
    trackBar.AddChild(&buttons[5]);
    trackBar.AddChild(&buttons[6]);
    trackBar._CopyFrom(nullptr);
    // These are plain references to buttons that are children of the selector and the track bar;
    // the scroller gets no children of its own.
    scroller.pUp = &buttons[1];
    scroller.pDown = &buttons[2];
    scroller.pSlider = &buttons[5];
    // A grid of two row controls over the scroller, and a combo box whose
    // drop button and label are its first children and whose list is the
    // grid.
    form.AddChild(&grid);
    form.AddChild(&combo);
    grid.AddChild(&rows[0]);
    grid.AddChild(&rows[1]);
    // The second row needs its number set; it is also entry 1 of aDetail below.
    rows[1].RowIndex = 1;
    grid.rowCount = 2;
    grid.aDetail[0] = &rows[0];
    grid.aDetail[1] = &rows[1];
    grid.pVScroller = &scroller;
    combo.AddChild(&rows[2]);
    combo.AddChild(&labels[2]);
    // Takes the selector as its source, so this stands after the selector has received its parts
    // and its two items.
    combo._CopyFrom(&selector);
    // The drop form is the form that already holds the combo box, so the image contains a
    // reference back to an ancestor.
    combo.pDropForm = &form;
    combo.pListBox = &grid;
    textBox.SetText(u"Timber");
    checkBox.checked = 1;
    // The counts below repeat the sizes of the static arrays and must be changed together with
    // them.
    managers.layers.SetArray(UX::TLayer::TypeId, layers, 2);
    managers.forms.SetArray(UX::TForm::TypeId, &form, 1);
    managers.buttons.SetArray(UX::TButton::TypeId, buttons, 10);
    managers.labels.SetArray(UX::TLabel::TypeId, labels, 3);
    managers.pictureBoxes.SetArray(UX::TPictureBox::TypeId, pictures, 2);
    managers.checkBoxes.SetArray(UX::TCheckBox::TypeId, &checkBox, 1);
    managers.selectors.SetArray(UX::TSelector::TypeId, &selector, 1);
    managers.sliders.SetArray(UX::TSlider::TypeId, &slider, 1);
    managers.textBoxes.SetArray(UX::TTextBox::TypeId, &textBox, 1);
    managers.trackBars.SetArray(UX::TTrackBar::TypeId, &trackBar, 1);
    managers.scrollers.SetArray(UX::TVScroller::TypeId, &scroller, 1);
    managers.gridViews.SetArray(UX::TGridView::TypeId, &grid, 1);
    managers.comboBoxes.SetArray(UX::TComboBox::TypeId, &combo, 1);
    // Collects all control managers the UX manager knows, also those that were given no array
    // here.
    std::vector<TClusterManager*> saved;
    for (int i = 0; i < g_UXManager->GetControlManagerCount(); ++i)
        saved.push_back(g_UXManager->GetControlManager(i));
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, saved);
    for (TClusterManager* manager : saved)
    {
        // The cast holds only while the UX manager's list contains nothing but TControlManager
        // objects. Each one is cleared under its own type id, so a new control class needs no line
        // here.
        auto* controls = static_cast<TControlManager*>(manager);
        controls->SetArray(controls->GetTypeId(), nullptr, 0);
    }
    return Bytes(stream);
}

// The user ids registered here are not removed at the end, which is why main calls this after the
// images that should not carry them.
std::vector<uint8_t> GameMaterialImage()
{
    static TQParticleEmitterData effects[2];
    static TXAudio2SoundData sounds[1];
    effects[0].name = TName("Effect_spark", 1);
    effects[1].name = TName("Effect_dust", 1);
    sounds[0].name = TName("Sound_ping", 1);
    TQFXParticleManager* particles = TQFXParticleManager::Instance();
    particles->SetArray(TParticleEmitterData::TypeId, effects, 2);
    g_SoundManager->SetArray(TSoundData::TypeId, sounds, 1);
    // A handle is made of type and array index, so the index must be the record's place in the
    // array set above.
    for (int i = 0; i < 2; ++i)
        g_Cluster->AddUserId(effects[i].name, TClusterHandle::Make(TParticleEmitterData::TypeId, i));
    g_Cluster->AddUserId(sounds[0].name, TClusterHandle::Make(TSoundData::TypeId, 0));

    TGameMaterialSource metal;
    metal.name = "metal";
    metal.ricochetAngle = 0.7f;
    metal.ricochetChance = 0.5f;
    // The effect and sound strings here repeat the names registered above; with another spelling
    // the material would not lead to these records.
    metal.ricochetEffect = "Effect_spark";
    metal.ricochetSound = "Sound_ping";
    metal.impactEffect = "Effect_spark";
    TGameMaterialSource earth;
    earth.name = "earth";
    earth.impactEffect = "Effect_dust";
    const std::vector<TGameMaterialRow> rows = {
        {"Default", "bullet", "earth"}, {"Truck", "bullet", "metal"}, {"Truck", "shot", "metal"}};
    TGameMaterialContent content;
    TContentError error;
    // Stays empty when the build fails: the error is printed, the cleanup below still runs and the
    // seed is written without bytes.
    std::vector<uint8_t> image;
    if (BuildGameMaterials("seed", {metal, earth}, rows, content, error))
    {
        TMemoryStream stream;
        g_Cluster->__SaveManagers(&stream, {particles, g_SoundManager, g_GameMaterialManager});
        image = Bytes(stream);
    }
    else
        fprintf(stderr, "%s\n", error.Format().c_str());
    // Done after success and failure alike, because the effect and sound arrays were set before
    // the build was tried.
    particles->SetArray(TParticleEmitterData::TypeId, nullptr, 0);
    g_SoundManager->SetArray(TSoundData::TypeId, nullptr, 0);
    g_GameMaterialManager->SetArray(TGameMaterial::TypeId, nullptr, 0);
    g_GameMaterialManager->SetBlock(0, nullptr, 0);
    return image;
}

// Parses, resolves and then writes, in that order. The signature is taken from the running command
// manager, so main has to start the environment first.
std::vector<uint8_t> Compiled(const char* text)
{
    TCommandProgram program;
    program.Parse(text);
    program.Resolve();
    TMemoryStream stream;
    program.WriteToStream(stream, g_CommandManager->GetSignature());
    return Bytes(stream);
}

} // namespace

// A state of a level with one prop and a damage actor below it, worn to
// half its health: the damage manager's pass 3 holds the prop's "health".
std::vector<uint8_t> DamageState()
{
    static TNode nodes[2];
    static TProp prop;
    // The prop sits on the upper node and the damage actor on the lower one, so the actor finds
    // itself below the prop.
    nodes[1].SetParent(&nodes[0]);
    prop.pNode = &nodes[0];
    nodes[0].AddObject(&prop);
    // Set before the actors are built and kept until the state is saved, as the state is to
    // contain the prop.
    g_PropManager->SetArray(TProp::TypeId, &prop, 1);
    TDamageActorSource source;
    source.prop = &prop;
    source.node = &nodes[1];
    source.stageNodes = {&nodes[1]};
    TDamageContent content;
    TContentError error;
    std::vector<uint8_t> bytes;
    if (BuildDamageActors("seed", {source}, content, error))
    {
        content.actors[0].OnEnable(1);
        content.actors[0].SetHealth(true, 50.0f, false);
        // Writes damage.save into the folder that main passed to SetSaveFolder; the next line
        // reads it from there, so that call must come first.
        g_StateManager->Save("damage");
        bytes = ReadFile(fs::path(FuzzFolder()) / "damage.save");
    }
    // The actors belong to content, which dies at the end of this function, so the manager has to
    // let go of them before that. This also runs when the build failed.
    g_DamageManager->SetArray(TDamageActor::TypeId, nullptr, 0);
    g_PropManager->SetArray(TProp::TypeId, nullptr, 0);
    nodes[0].DeleteObject(&prop);
    return bytes;
}

// A state with three projectiles in flight, one of them past a bounce: the
// ballistics manager's pass 3 holds their records.
std::vector<uint8_t> BallisticsState()
{
    std::vector<uint8_t> bytes;
    // Without a ballistics manager the seed is written with no bytes.
    if (!g_BallisticsManager)
        return bytes;
    for (int i = 0; i < 3; ++i)
    {
        TProjectile p;
        p.frame = TMatrix(1.0f);
        p.frame.SetRow(3, TVector(float(i), 2.0f, 0.0f, 1.0f));
        p.length = 40.0f;
        p.height = 1.5f;
        p.fade = 0.25f;
        for (int k = 0; k < TProjectile::DamageValueCount; ++k)
            p.damage[k] = float(k + 1);
        // Times of 0, 0.1 and 0.2 all lie below the duration of 0.5, so the three projectiles are
        // still under way.
        p.time = 0.1f * float(i);
        p.duration = 0.5f;
        p.trailLength = 3.0f;
        p.trailWidth = 0.05f;
        p.reserved = 0.0f;
        // Comes after the fields it works from and before position is copied, so previous and
        // position start out equal.
        p.Evaluate();
        p.previous = p.position;
        // The last component is 1 for the third projectile only; that is the one past a bounce.
        p.bounce = TVector(float(i), 0.0f, 1.0f, i == 2 ? 1.0f : 0.0f);
        p.bounceDirection = TVector(0.0f, -1.0f, 0.0f, 0.5f);
        g_BallisticsManager->AddProjectile(p);
    }
    g_StateManager->Save("ballistics");
    bytes = ReadFile(fs::path(FuzzFolder()) / "ballistics.save");
    // Clears out the projectiles so that they do not turn up in the states saved after this one.
    g_BallisticsManager->OnClusterUnload();
    return bytes;
}

// A state saved half-way through a transition between two presets: the
// effects manager's pass 3 holds the running transition.
std::vector<uint8_t> EffectsState()
{
    TEffectSettings target;
    target.duration = 2.0f;
    target.haze[0] = TVector(4.0f, 4.0f, 4.0f, 4.0f);
    target.atmosphere = TVector(0.8f, 0.0f, 0.0f, 0.0f);
    // A reference to the manager's live transition, so the changes below are what Save sees. The
    // copy in the next line is needed to put the old one back.
    TEffectTransition& transition = g_EffectsManager->transition;
    const TEffectTransition before = transition;
    transition.Start(target, -1.0f);
    // One second of a duration of two, which is the half-way point.
    transition.Update(1.0f);
    g_StateManager->Save("effects");
    // Put back only after the save; earlier, the file would hold the old transition.
    transition = before;
    return ReadFile(fs::path(FuzzFolder()) / "effects.save");
}

// These functions are defined in the other seed sources. The declarations stand here without a
// shared header, so a changed signature has to be changed in both places or the link fails.
void WriteReaderSeeds(const std::filesystem::path& out);
void WriteNetworkSeeds(const std::filesystem::path& out);
void WriteSceneSeeds(const std::filesystem::path& out);
void WritePlayerSeeds(const std::filesystem::path& out);
void WriteSaveChunkSeeds(const std::filesystem::path& out);
void WriteVehicleSeeds(const std::filesystem::path& out);
void WriteSoundPlayerSeeds(const std::filesystem::path& out);
void WriteGameLogicSeeds(const std::filesystem::path& out);
void WriteWeatherSeeds(const std::filesystem::path& out);
void WriteVegetationSeeds(const std::filesystem::path& out);
void WriteLevelSeeds(const std::filesystem::path& out);
void WriteIntroSeeds(const std::filesystem::path& out);
void WriteGameChunkSeeds(const std::filesystem::path& out);
void WriteGameSyncSeeds(const std::filesystem::path& out);
void WriteMasterSeeds(const std::filesystem::path& out);

int main(int argc, char** argv)
{
    // argc counts the program's name as well, so this asks for exactly one folder. A wrong call
    // ends with 2, a finished run with 0.
    if (argc != 2)
    {
        fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Made absolute at once, so the output folder stays the same if the working folder changes
    // later.
    s_Out = fs::absolute(argv[1]);
    // Has to run before the first builder, as they all use the global managers.
    FuzzStart();

    // Before any seed names objects by user ids, which every later image
    // carries.
    Seed("cluster_image", "ux", UXImage());
    Seed("cluster_image", "ux-forms", UXFormsImage());
    const std::vector<uint8_t> program = ProgramImage();
    Seed("cluster_image", "program", program);
    // 0x70 is also the repository id ResourceImage gives its resources. AddPattern returns where
    // the 24 bytes lie, and the image needs that offset, so the pattern is added first.
    RepositoryBuilder level(0x70);
    const uint32_t bytesOffset = level.AddPattern(24, 3);
    const std::vector<uint8_t> resources = ResourceImage(bytesOffset);
    Seed("cluster_image", "resources", resources);
    Seed("cluster_image", "particles", ParticleImage());
    Seed("cluster_image", "meshes", MeshImage());

    // The image goes into the repository whose bytes its resources name, so the seed is consistent
    // in itself.
    level.SetClusterImage(resources);
    Seed("repository", "plain", level.Build());
    // The packed form is written to disk and read back, unlike the plain one, which Build returns
    // in memory.
    level.Write("packed.data", true);
    Seed("repository", "packed", ReadFile("packed.data"));
    RepositoryBuilder bare(0x71, TRepositoryHeader::FlagResident);
    bare.AddPattern(16, 9);
    Seed("repository", "without-image", bare.Build());
    // The front end's repositories as the build writes them: the shared
    // pixels, and the menu's cluster with the front end's records.
    const fs::path data = QUELLARY_DATA_PATH;
    // These two files come from the data build, so it has to have run before; a missing file gives
    // an empty seed.
    Seed("repository", "ui", ReadFile(data / "ui.data"));
    const std::vector<uint8_t> menu = ReadFile(data / "menu.data");
    Seed("repository", "menu", menu);
    TRepositoryHeader menuHeader;
    // The header is read only if the file is long enough to hold it.
    if (menu.size() >= static_cast<size_t>(TRepositoryHeader::Size))
        menuHeader.Read(menu.data());
    // The offset must be above zero and inside the file. The cluster image is then taken from
    // there to the end of the file.
    if (menuHeader.clusterOffset > 0 && static_cast<size_t>(menuHeader.clusterOffset) < menu.size())
        Seed("cluster_image", "menu", std::vector<uint8_t>(menu.begin() + menuHeader.clusterOffset, menu.end()));

    TMemoryStream raw;
    const std::string text = "the quick brown fox jumps over the lazy dog, twice: the quick brown fox";
    raw.Write(text.data(), static_cast<int>(text.size()));
    // Writing left the position at the end of the stream; compression is to start from the first
    // byte.
    raw.Seek(0, StreamOriginStart);
    TMemoryStream packed;
    __CompressStream(&raw, &packed);
    Seed("inda", "packed", Bytes(packed));
    Seed("inda", "raw", text);

    // Covers a comment, quoted words, numbers, two commands on one line and a command that is not
    // declared. The same text is compiled for the compiled_script seed.
    const char* script = "// a script\nfuzz.note one \"two words\" 3.5 -4\nfuzz.fail; fuzz.note x\nundeclared 7 \"text\"\n";
    Seed("script_text", "commands", script);
    Seed("script_text", "breaks", "fuzz.note a <__NC__> fuzz.note b c d e f g h\n\"unterminated");
    Seed("compiled_script", "commands", Compiled(script));

    // Comes before every Save here, including those inside the damage, ballistics and effects
    // builders, which read their files from this same folder.
    g_StateManager->SetSaveFolder(FuzzFolder().c_str());
    g_StateManager->Save("seed");
    Seed("state_file", "program", ReadFile(fs::path(FuzzFolder()) / "seed.save"));
    Seed("state_file", "damage", DamageState());
    Seed("state_file", "ballistics", BallisticsState());
    Seed("state_file", "effects", EffectsState());

    TLanguagePack pack;
    pack.SetName("english");
    pack.AddText(TName("menu_start"), u"Start");
    pack.AddText(TName("menu_quit"), u"Quit the game");
    TMemoryStream language;
    pack.Write(&language);
    Seed("language_pack", "english", Bytes(language));

    Seed("input_bind", "modifiers", "shift+ctrl+F5");
    Seed("input_bind", "mouse", "alt+LeftMouseButton");
    Seed("input_bind", "unknown", "ctrl+NoSuchKey");

    // The first four bytes are kept free for the sizes of the first two blocks, two bytes each,
    // low byte first: 300 is stored as 2C 01. With fewer blocks the unused sizes stay zero.
    std::vector<uint8_t> blocks(4);
    for (int i = 0; i < g_NameManager->GetBlockCount(); ++i)
    {
        const void* block = nullptr;
        int32_t size = 0;
        g_NameManager->GetBlock(i, &block, &size);
        if (i < 2)
        {
            blocks[2 * i] = static_cast<uint8_t>(size);
            blocks[2 * i + 1] = static_cast<uint8_t>(size >> 8);
        }
        // All blocks are appended one after another, but only the first two have a size in front.
        blocks.insert(blocks.end(), static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    }
    Seed("name_blocks", "program", blocks);
    TRegistryStore registry;
    TRegistryKeyData& key = registry.MakeKey(0x80000001u, "Software\\Brenmarsh\\Timberfall");
    // The path's bytes include their terminating null; the four bytes of the next value, read low
    // byte first, give 64.
    key.values.push_back(TRegistryValueData{"Install Path", 1, {'/', 'g', 'a', 'm', 'e', 0}});
    key.values.push_back(TRegistryValueData{"Volume%", 4, {0x40, 0, 0, 0}});
    Seed("registry_file", "keys", registry.Text());

    // A compiled effect with every kind of field: annotations of each kind,
    // a default, a texture, bindings and states of each kind.
    D3DXEffectFormat::TEffect effect;
    D3DXEffectFormat::TParameter tint;
    tint.name = "Tint";
    tint.parameterClass = D3DXEffectFormat::ClassVector;
    tint.columns = 4;
    // Sixteen zero bytes, four for each of the four columns.
    tint.value.assign(16, 0);
    // Each annotation fills the field that belongs to its kind, the string, the integer or the
    // float, and leaves the others zero or empty.
    tint.annotations = {{"plugin", D3DXEffectFormat::AnnotationString, 0, 0.0f, "yes"},
                        {"texturesampler", D3DXEffectFormat::AnnotationInt, 2, 0.0f, ""},
                        {"weight", D3DXEffectFormat::AnnotationFloat, 0, 0.5f, ""}};
    D3DXEffectFormat::TParameter texture;
    texture.name = "Color0";
    texture.parameterClass = D3DXEffectFormat::ClassObject;
    texture.type = D3DXEffectFormat::TypeTexture;
    texture.flags = D3DXEffectFormat::FlagShared;
    // Copies both parameters, so they have to be complete by now; a later change to tint or
    // texture would not reach the effect.
    effect.parameters = {tint, texture};
    D3DXEffectFormat::TPass pass;
    pass.name = "p0";
    pass.vertex = "in vec4 POSITION0;\nvoid main() { gl_Position = POSITION0; }\n";
    pass.pixel = "uniform vec4 pc[1];\nuniform sampler2D s0;\nout vec4 COLOR0;\n"
                 "void main() { COLOR0 = pc[0] * texture(s0, vec2(0.5)); }\n";
    pass.bindings = {{0, D3DXEffectFormat::PixelFloat, 0, 1}};
    // One state of each of the four kinds, so a reader meets them all in a single pass.
    pass.states = {{D3DXEffectFormat::RenderState, 0, 22, 1},
                   {D3DXEffectFormat::SamplerState, 0, 6, 2},
                   {D3DXEffectFormat::StageState, 1, 1, 4},
                   {D3DXEffectFormat::TextureState, 0, 0, 1}};
    // The technique holds a copy of the pass, so its shaders, bindings and states must be set
    // before this line.
    effect.techniques = {{"defaultshader", {pass}}};
    Seed("compiled_effect", "quad", D3DXEffectFormat::Write(effect));
    WriteSceneSeeds(s_Out);
    WriteReaderSeeds(s_Out);
    WriteNetworkSeeds(s_Out);
    WritePlayerSeeds(s_Out);
    WriteSaveChunkSeeds(s_Out);
    WriteVehicleSeeds(s_Out);
    WriteSoundPlayerSeeds(s_Out);
    // Placed after the scene, reader, network, player, save chunk, vehicle and sound player seeds,
    // because from here on the registry holds the user ids of the effects and the sound.
    Seed("cluster_image", "game-materials", GameMaterialImage());
    WriteGameLogicSeeds(s_Out);
    WriteWeatherSeeds(s_Out);
    WriteVegetationSeeds(s_Out);
    WriteLevelSeeds(s_Out);
    WriteIntroSeeds(s_Out);
    WriteGameChunkSeeds(s_Out);
    WriteGameSyncSeeds(s_Out);
    WriteMasterSeeds(s_Out);

    printf("seeds written to %s\n", s_Out.c_str());
    return 0;
}
