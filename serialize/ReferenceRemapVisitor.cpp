// ReferenceRemapVisitor: the visitor that hands every object reference of a class to a GenerateIDFunctor.
#include "serialize/ReferenceRemapVisitor.h"

ReferenceRemapVisitor::ReferenceRemapVisitor(uint32_t options, bool writeBack)
    : m_Options(options), m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void ReferenceRemapVisitor::PushMetaFlags(uint32_t metaFlags)
{
    m_CurrentMetaFlags = metaFlags | m_MetaFlagStack.back();
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void ReferenceRemapVisitor::PopMetaFlags()
{
    // The initial 0 stays: an unbalanced pop leaves the visitor usable.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
