// ManagerFixture: the copy routines of the clone probes.
#include "object/tests/ManagerFixture.h"

template <class TransferFunction>
void CloneProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Tag);
    TRANSFER(m_Value);
    TRANSFER(m_Target);
    TRANSFER(m_Targets);
    TRANSFER(m_Payload);
}
IMPLEMENT_OBJECT_SERIALIZE(CloneProbe)

template <class TransferFunction>
void CloneAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Name);
    TRANSFER(m_Texture);
    TRANSFER(m_Shininess);
}
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)
