/*
 * Carries out the engine's start-up steps as short lists of calls into the other layers, passing
 * on the settings they need. The steps build on each other, so the order of the calls is part of
 * what they do.
 */
#include "nimbar/application/EngineStartup.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/RunMode.h"
#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/factory/DisplayFactory.h"

#include <cstdint>

void ApplySettings(const AppSettings& settings) {
    // The run mode is used as a bit number: mode 0 gives 1 and mode 3 gives 8, so one mask can
    // stand for several modes.
    runModeBit = 1 << settings.runMode;
    FileSystem::SetDataFolder(settings.dataFolder);
    FileSystem::SetArchivePath(settings.dataArchive);
}

void InstallEngineTables() {
    InstallEngineEffectClasses();
    InstallDriverKinds();
    InstallTextureVariables();
}

void InstallRenderExtensions() {
    InstallImagePrograms();
    InstallDisplayClasses();
}

void InstallEngine(const AppSettings& settings) {
    // The higher layers hand down what the render layer builds and creates for them.
    InstallEngineTables();
    // Comes before CreateBuiltinShaders so that the image programs are already installed when the
    // built-in ones are made.
    InstallRenderExtensions();
    CreateBuiltinShaders();
    RenderBuffer::SetDefaultFormat(static_cast<uint32_t>(settings.defaultDisplayBits),
                                   static_cast<uint32_t>(settings.defaultBufferFlags));
}

void LoadContent(const AppSettings& settings) {
    // An empty registerContent is allowed; the variable and seed files are then still loaded.
    if (settings.registerContent) settings.registerContent(FxRegistry::GetInstance());
    VariableManager::LoadConfig();
    SeedManager::LoadConfig();
}
