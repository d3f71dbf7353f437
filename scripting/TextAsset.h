// TextAsset: an asset holding a block of text or raw bytes for scripts to read; the base of script assets.
#pragma once

#include "object/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::TextAsset;

    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    int32_t GetClassID() const override { return ClassIDs::TextAsset; }

    // The flag is for subclasses; a text asset takes any text and answers true.
    virtual bool SetScriptText(const std::string& text, bool flag);
    void SetScriptTextDefault(const std::string& text) { SetScriptText(text, false); }
    // Empty for a plain text asset, so a search for a script class never finds one.
    virtual const std::string& GetScriptClassName() const;

    const std::string& GetScriptText() const { return m_Script; }
    // For the shader asset, which keeps its source here without the virtual path.
    void SetScriptTextDirect(const std::string& text) { m_Script = text; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

    // The NamedObject part, "m_Script", then "m_PathName", each aligned.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

protected:
    std::string m_PathName; // where the asset came from, as stored
    std::string m_Script;   // may hold zero bytes; its length is authoritative
};
