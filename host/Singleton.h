#pragma once

namespace CorvaleNS {

// One object of T, made on first use. The pointer lives in the module that
// instantiates the template (the plug-in, for its renderer).
template <typename T>
class CSingleton {
public:
    static T* GetInstance()
    {
        if (s_instance == nullptr)
            s_instance = new T;
        return s_instance;
    }

protected:
    // Called by T's destructor so that the next GetInstance makes a new object.
    // The stand-in's own: the engine's CSingleton has GetInstance alone.
    static void ForgetInstance(const T* instance)
    {
        if (s_instance == instance)
            s_instance = nullptr;
    }

private:
    static T* s_instance;
};

template <typename T>
T* CSingleton<T>::s_instance = nullptr;

} // namespace CorvaleNS
