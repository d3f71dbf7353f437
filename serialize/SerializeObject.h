// SerializeObject: how an object class hooks its one Transfer operation into the object base's four slots.
//
// In the class (header), with the base class named as Super (the macro leaves access public):
//     DECLARE_OBJECT_SERIALIZE()
// In its .cpp, after including serialize/Transfer.h:
//     template <class TransferFunction>
//     void MyClass::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);   // the base part first
//         TRANSFER(m_Enabled);          // then the own fields in declaration order
//         transfer.Align();
//     }
//     IMPLEMENT_OBJECT_SERIALIZE(MyClass)
//
// A base class whose subclasses live in other files also names INSTANTIATE_OBJECT_TRANSFER(MyClass) in its .cpp, so
// their Transfer can call this one's for every visitor kind.
//
// A new visitor kind is one more line in TAVIX_TRANSFER_VISITOR_SLOTS and one more slot in Object; it provides the
// members listed in SerializeTraits.h.
#pragma once

class ByteStreamWriter;
class ByteStreamReader;
class ReferenceRemapVisitor;
class TypeTreeBuilder;
class JSONFieldReader;

// Every visitor kind with the object-base slot that runs it, in slot order.
#define TAVIX_TRANSFER_VISITOR_SLOTS(X, Class)   \
    X(Class, ByteStreamWriter, SerializeWrite)    \
    X(Class, ByteStreamReader, SerializeRead)     \
    X(Class, ReferenceRemapVisitor, SerializeRemap) \
    X(Class, TypeTreeBuilder, SerializeTypeTree)  \
    X(Class, JSONFieldReader, SerializeReadJSON)

#define TAVIX_DECLARE_TRANSFER_SLOT(Class, Visitor, Slot) void Slot(Visitor& visitor) override;
#define TAVIX_DEFINE_TRANSFER_SLOT(Class, Visitor, Slot) \
    void Class::Slot(Visitor& visitor)                 \
    {                                                  \
        visitor.TransferRoot(*this);                   \
    }

#define DECLARE_OBJECT_SERIALIZE()                             \
public:                                                        \
    template <class TransferFunction>                          \
    void Transfer(TransferFunction& transfer);                 \
    TAVIX_TRANSFER_VISITOR_SLOTS(TAVIX_DECLARE_TRANSFER_SLOT, )

#define IMPLEMENT_OBJECT_SERIALIZE(Class) TAVIX_TRANSFER_VISITOR_SLOTS(TAVIX_DEFINE_TRANSFER_SLOT, Class)

#define TAVIX_INSTANTIATE_TRANSFER_SLOT(Class, Visitor, Slot) template void Class::Transfer<Visitor>(Visitor&);
#define INSTANTIATE_OBJECT_TRANSFER(Class) TAVIX_TRANSFER_VISITOR_SLOTS(TAVIX_INSTANTIATE_TRANSFER_SLOT, Class)

// A field transferred under its own member name.
#define TRANSFER(field) transfer.Transfer(field, #field)
