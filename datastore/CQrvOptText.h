// CQrvOptText.h: a text field that is empty in nearly every record (a value's issue note and
// references): one pointer, null while empty, so that an empty one costs 8 bytes and no
// allocation where a CString costs 32. It reads like a const CString: converts to
// const char* ("" when empty), compares, answers IsEmpty and str(); assigning copies the text
// exactly (embedded zero bytes included) and the empty text frees it.
#pragma once

#include <memory>
#include <string>

#include "platform/mfc/CString.h"

class CQrvOptText {
public:
    CQrvOptText() = default;
    CQrvOptText(const CQrvOptText& other) { Set(other.str()); }
    CQrvOptText(CQrvOptText&&) noexcept = default;
    CQrvOptText& operator=(const CQrvOptText& other)
    {
        if (this != &other)
            Set(other.str());
        return *this;
    }
    CQrvOptText& operator=(CQrvOptText&&) noexcept = default;
    CQrvOptText& operator=(const CString& text)
    {
        Set(text.str());
        return *this;
    }
    CQrvOptText& operator=(const char* text)
    {
        Set(text ? std::string(text) : std::string());
        return *this;
    }

    bool IsEmpty() const { return !m_text; }
    int GetLength() const { return m_text ? m_text->GetLength() : 0; }
    const char* GetString() const { return m_text ? m_text->GetString() : ""; }
    operator const char*() const { return GetString(); }
    const std::string& str() const { return m_text ? m_text->str() : Empty(); }
    int Compare(const char* s) const { return CString::CompareBytes(GetString(), s ? s : ""); }

private:
    void Set(const std::string& text)
    {
        if (text.empty())
            m_text.reset();
        else if (m_text)
            m_text->str() = text;
        else
            m_text = std::make_unique<CString>(text);
    }
    static const std::string& Empty()
    {
        static const std::string empty;
        return empty;
    }

    std::unique_ptr<CString> m_text;
};
