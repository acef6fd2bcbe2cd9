#pragma once
// TMapKey: a key and value pair of a sorted set; only the key takes part in
// comparisons.

template <class K, class V>
struct TMapKey
{
    K key;
    V value;
};
