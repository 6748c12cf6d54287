#pragma once

#include <memory>
#include <utility>

// The one field of every use case: the repository it calls. It is shared, and each execute copies
// it into its coroutine before the first suspension, so a task in flight keeps its repository
// alive even when the use case that started it is gone.
template<class Repository>
class PosRepositoryUseCase
{
public:
    explicit PosRepositoryUseCase(std::shared_ptr<Repository> repository)
        : m_repository(std::move(repository))
    {
    }

protected:
    std::shared_ptr<Repository> m_repository;
};
