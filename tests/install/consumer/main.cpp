// Builds against an installed Sprinx and exercises a container.
#include <Sprinx.h>
#include <ZIP.h>

int main()
{
    Sprinx::ParticlesDataMutable* particles = Sprinx::create();
    Sprinx::ParticleAttribute position = particles->addAttribute("position", Sprinx::VECTOR, 3);
    particles->addParticles(2);
    const bool ok = particles->numParticles() == 2 && position.index == 0;
    particles->release();
    // The stream header must compile on its own, and its functions link.
    std::istream* missing = Sprinx::Gzip_In("/nonexistent-dir/missing.gz", std::ios::in);
    const bool failed = missing->fail();
    delete missing;
    return ok && failed ? 0 : 1;
}
