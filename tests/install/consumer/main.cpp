// Builds against an installed Sprinx and exercises a container.
#include <Sprinx.h>

int main()
{
    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    Sprinx::ParticleAttribute position = particles->addAttribute("position", Sprinx::VECTOR, 3);
    particles->addParticles(2);
    const bool ok = particles->numParticles() == 2 && position.index == 0;
    particles->release();
    return ok ? 0 : 1;
}
