// WebCamTextureScriptBindings: the internal calls of TavixEngine.WebCamTexture.
#pragma once

void RegisterWebCamTextureScriptBindings();
