// What a particle file declares, without its values: the count and the attribute list.
#ifndef SPRINX_PARTICLEHEADERS_H
#define SPRINX_PARTICLEHEADERS_H

#include "ContainerBase.h"
#include "Sprinx.h"

namespace Sprinx {

// Stores no values and no texts: every data, string and spatial operation is ContainerBase's.
class ParticleHeaders : public ContainerBase
{
protected:
    // Protected so that outside code cannot delete the object or put it on the stack; release() is
    // the way to end it.
    virtual ~ParticleHeaders();

public:
    ParticleHeaders();

    void release() const override;
    ParticleAttribute addAttribute(const char* attribute, ParticleAttributeType type, const int count) override;
    ParticleIndex addParticle() override;
    iterator addParticles(const int count) override;
};

} // namespace Sprinx

#endif
