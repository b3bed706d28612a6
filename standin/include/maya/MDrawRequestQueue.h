#ifndef MAYA_MDRAWREQUESTQUEUE_H
#define MAYA_MDRAWREQUESTQUEUE_H

#include <maya/MDrawRequest.h>

#include <deque>

namespace standin {
struct Access;
}

class MDrawRequestQueue
{
public:
    bool isEmpty() const { return q_.empty(); }
    void add(MDrawRequest& request) { q_.push_back(request); }
    MDrawRequest remove()
    {
        MDrawRequest r = q_.front();
        q_.pop_front();
        return r;
    }

private:
    friend struct standin::Access;
    std::deque<MDrawRequest> q_;
};

#endif
